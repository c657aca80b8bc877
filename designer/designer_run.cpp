#include "console/failure_stop.h"
#include "console/text_screen.h"
#include "designer/designer_state.h"

namespace designer {

// For now the run prepares a blank screen itself; the start-up screen and the loading of
// the image take its place once they exist.
void runDesigner() {
    console::setPages(0, 0, 0);
    console::clear();
    DesignerState& s = state();
    s.cursorCol = 1;
    s.cursorRow = 1;
    s.fieldCount = 0;
    console::locate(1, 1, 1);
    commandLoop();
    console::endProgram();
}

}  // namespace designer
