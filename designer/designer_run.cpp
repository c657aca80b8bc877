#include "console/failure_stop.h"
#include "designer/designer_startup.h"
#include "designer/designer_state.h"
#include "designer/field_table.h"

namespace designer {

// The designer's one pass: start-up screen, the screen image, the command loop, the field
// definitions file, the end.
void runDesigner() {
    showBanner();
    DesignerState& s = state();
    s.cursorCol = 1;
    s.cursorRow = 1;
    s.fieldCount = 0;
    loadScreen(s.baseName);
    commandLoop();
    saveDefinitions(s.baseName);
    console::endProgram();
}

}  // namespace designer
