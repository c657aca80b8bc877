#include "designer/run_state.h"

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
    keyText.clear();
    keyText = console::waitForKey();
}

}  // namespace designer
