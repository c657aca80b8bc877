/*
 * Keeps one shared state object in static storage: callers get it by reference, a reset assigns
 * over it in place so those references stay valid, and cursor queries return a copy.
 */
#include "designer/designer_state.h"

#include <optional>

#include "console/failure_stop.h"
#include "console/keyboard.h"

namespace designer {

namespace {

DesignerState theState;

}  // namespace

DesignerState& state() {
    return theState;
}

void resetState() {
    theState = DesignerState{};
}

DesignerCursor designerCursor() {
    return {theState.cursorRow, theState.cursorCol};
}

void waitKey(std::string& keyText) {
    const std::optional<console::KeyPress> key = console::waitForKey();
    if (!key) console::stopWithFailure(console::INPUT_PAST_END);
    keyText = *key;
}

}  // namespace designer
