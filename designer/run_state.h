// The designer's program-wide state and the wait for its next key.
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

// Waits for the next key and leaves its KeyPress in keyText.
void waitKey(std::string& keyText);

}  // namespace designer
