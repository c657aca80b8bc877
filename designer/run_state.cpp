/*
 * Holds the run's one DesignerState and fetches its keys.
 */
#include "designer/run_state.h"

#include "designer/designer_keys.h"

namespace designer {

namespace {

DesignerState theState;

}  // namespace

DesignerState& state() {
    return theState;
}

void resetState() {
    // Assigns in place, so references obtained from state() stay valid.
    theState = DesignerState{};
}

DesignerCursor designerCursor() {
    return {theState.cursorRow, theState.cursorCol};
}

void waitKey(std::string& keyText) {
    keyText = nextKey();
}

}  // namespace designer
