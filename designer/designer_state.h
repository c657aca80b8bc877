// The designer's program-wide state and its command loop.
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

// Waits for the next key and leaves its KeyPress in keyText.
void waitKey(std::string& keyText);
void moveCursor(std::int16_t scanCode);
void cursorHome();
void cursorEnd();

// The command loop: keys until Esc.
void commandLoop();

// The whole run of the designer, from the start-up screen to the definitions file.
void runDesigner();

}  // namespace designer
