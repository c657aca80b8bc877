/*
 * Turns a screen of character and attribute byte pairs into one line of text per row, either bare
 * or with terminal colour sequences.
 */
#include "kit/screen_text.h"

#include "console/cp437.h"
#include "console/text_screen.h"
#include "kit/painted_screen.h"
#include "kit/text_formats.h"

namespace kit {

std::string plainScreenText(const forms::Screen& screen) {
    std::string out;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        std::string line;
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            console::appendCp437Glyph(line, screen[forms::cellAt(row, col)]);
        }
        // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}

std::string colouredScreenText(const forms::Screen& screen, console::ColourDepth depth) {
    std::string out;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        // No attribute byte equals -1, so each row sets its pen at column 1, after the reset that
        // ended the row before.
        int pen = -1;
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            const std::uint8_t attribute = screen[forms::cellAt(row, col) + 1];
            if (attribute != pen) out += console::fullPen(attribute, depth);
            pen = attribute;
            console::appendCp437Glyph(out, screen[forms::cellAt(row, col)]);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace kit
