/*
 * Takes keys one at a time and acts on the extended ones until Esc arrives alone. The cursor
 * position is kept in the shared designer state, and each move changes it there before the console
 * cursor follows. The state must hold a position inside rows 1 to 24 and columns 1 to 80 before
 * the loop starts.
 */
#include "console/key_codes.h"
#include "console/text_screen.h"
#include "designer/designer_state.h"
#include "designer/field_table.h"

namespace designer {

namespace {

constexpr std::int16_t FIRST_ROW = 1;
constexpr std::int16_t LAST_ROW = 24;  // row 25 is never a cursor row
constexpr std::int16_t FIRST_COL = 1;
constexpr std::int16_t LAST_COL = 80;

// An extended key is a zero character followed by its scan code, so the size is checked before the
// code is read.
bool isExtended(const std::string& keyText) {
    return keyText.size() > 1 && keyText[0] == '\0';
}

}  // namespace

void moveCursor(std::int16_t scanCode) {
    DesignerState& s = state();
    switch (scanCode) {
        case console::SCAN_UP:
            // At an edge the move is dropped, with no wrap, and the console is not called.
            if (s.cursorRow <= FIRST_ROW) return;
            --s.cursorRow;
            break;
        case console::SCAN_DOWN:
            if (s.cursorRow >= LAST_ROW) return;
            ++s.cursorRow;
            break;
        case console::SCAN_LEFT:
            if (s.cursorCol <= FIRST_COL) return;
            --s.cursorCol;
            break;
        case console::SCAN_RIGHT:
            if (s.cursorCol >= LAST_COL) return;
            ++s.cursorCol;
            break;
        default:
            return;
    }
    console::locate(s.cursorRow, s.cursorCol, 1);
}

void cursorHome() {
    state().cursorCol = FIRST_COL;
    state().cursorRow = FIRST_ROW;
    console::locate(FIRST_ROW, FIRST_COL);
}

void cursorEnd() {
    state().cursorCol = LAST_COL;
    state().cursorRow = LAST_ROW;
    console::locate(LAST_ROW, LAST_COL);
}

void commandLoop() {
    DesignerState& s = state();
    do {
        waitKey(s.keyText);
        if (isExtended(s.keyText)) {
            // Going through unsigned char keeps codes above 127 from turning negative.
            s.lastScanCode = static_cast<unsigned char>(s.keyText[1]);
            switch (s.lastScanCode) {
                case console::SCAN_UP:
                case console::SCAN_DOWN:
                case console::SCAN_LEFT:
                case console::SCAN_RIGHT:
                    moveCursor(s.lastScanCode);
                    break;
                case console::SCAN_ALT_F:
                    designateField();
                    break;
                case console::SCAN_HOME:
                    cursorHome();
                    break;
                case console::SCAN_END:
                    cursorEnd();
                    break;
                default:
                    break;
            }
        }
    } while (s.keyText != "\x1b");
}

}  // namespace designer
