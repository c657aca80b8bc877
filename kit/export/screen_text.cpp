#include "kit/export/screen_text.h"

#include <string_view>

#include "console/cp437.h"
#include "console/text_screen.h"
#include "kit/export/painted_screen.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

// Light grey on black: blanks in it at the end of a row are left out, as in plain text.
constexpr std::uint8_t PLAIN_ATTRIBUTE = 0x07;
constexpr std::string_view RESET_COLOURS = "\x1b[0m";

// The columns of the row up to its last cell that is not a blank in light grey on black.
int shownColumns(const forms::Screen& screen, int row) {
    int columns = console::SCREEN_COLS;
    while (columns > 0 && console::cp437Glyph(screen[forms::cellAt(row, columns)]) == U' ' &&
           screen[forms::cellAt(row, columns) + 1] == PLAIN_ATTRIBUTE) {
        --columns;
    }
    return columns;
}

}  // namespace

std::string plainScreenText(const forms::Screen& screen) {
    std::string out;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        std::string line;
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            console::appendCp437Glyph(line, screen[forms::cellAt(row, col)]);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}

std::string colouredScreenText(const forms::Screen& screen, console::ColourDepth depth) {
    std::string out;
    int pen = console::UNKNOWN_PEN;  // what the terminal was left in before
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        const int columns = shownColumns(screen, row);
        for (int col = 1; col <= columns; ++col) {
            const std::uint8_t attribute = screen[forms::cellAt(row, col) + 1];
            out += console::penChange(pen, attribute, depth);
            pen = attribute;
            console::appendCp437Glyph(out, screen[forms::cellAt(row, col)]);
        }
        if (pen >= 0) {
            out += RESET_COLOURS;
            pen = console::RESET_PEN;
        }
        out += '\n';
    }
    return out;
}

}  // namespace kit
