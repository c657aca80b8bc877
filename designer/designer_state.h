// The designer's program-wide state and its command loop. The state and waitKey are in
// run_state.cpp, the command loop and its cursor moves in designer_state.cpp, the whole run
// in designer_run.cpp.
#pragma once

#include <cstdint>

#include "designer/run_state.h"

namespace designer {

void moveCursor(std::int16_t scanCode);
void cursorHome();
void cursorEnd();

// The command loop: keys until Esc.
void commandLoop();

// The whole run of the designer, from the start-up screen to the definitions file.
void runDesigner();

}  // namespace designer
