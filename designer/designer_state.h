// The designer's program-wide state, its wait for a key and its command loop. The code: the
// state and waitKey in designer_state.cpp, the loop and its cursor moves in command_loop.cpp,
// the whole run in designer_run.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace designer {

struct DesignerState {
    std::int16_t lastScanCode = 0;
    std::int16_t cursorRow = 1;  // 1 to 24
    std::int16_t cursorCol = 1;  // 1 to 80
    std::int16_t fieldCount = 0;
    std::string baseName;
    std::string keyText;
};

// The one DesignerState of the run.
DesignerState& state();
// Starts over from the state at program start (for tests).
void resetState();

// Where the designer's cursor stands.
struct DesignerCursor {
    int row;
    int col;
};
// The cursor as DesignerState holds it now.
DesignerCursor designerCursor();

// Waits for the next key and leaves its KeyPress in keyText. Piped keys that run out before
// the final Esc stop the program with "Input past end of file", so a script that forgot it
// saves nothing and is told so.
void waitKey(std::string& keyText);

void moveCursor(std::int16_t scanCode);
void cursorHome();
void cursorEnd();

// The command loop: keys until Esc.
void commandLoop();

// The whole run of the designer, from the start-up screen to the definitions file.
void runDesigner();

}  // namespace designer
