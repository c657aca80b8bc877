#include "console/console_output.h"

#include <algorithm>
#include <cstring>

#include "console/text_screen.h"

namespace console {

namespace {

// Rows 2 to 25 of the page move up one row; row 25 becomes blank in the given attribute.
void scrollWholePage(int page, std::uint8_t fill) {
    std::uint8_t* top = &console().memory[static_cast<std::size_t>(cellOffset(page, 1, 1))];
    std::memmove(top, top + ROW_BYTES, static_cast<std::size_t>(ROW_BYTES * (SCREEN_ROWS - 1)));
    std::uint8_t* bottom = top + ROW_BYTES * (SCREEN_ROWS - 1);
    for (int col = 0; col < SCREEN_COLS; ++col) {
        bottom[2 * col] = ' ';
        bottom[2 * col + 1] = fill;
    }
}

// Carriage return and line feed of the console output; the new bottom row takes the
// attribute of the cell the cursor was on, as the display's own teletype output does.
void consoleLineEnd(int page, CursorPosition& cursor) {
    const int col = std::min(cursor.col, SCREEN_COLS);
    const std::uint8_t fill = console().memory[cellOffset(page, cursor.row, col) + 1];
    cursor.col = 1;
    if (cursor.row < SCREEN_ROWS) {
        ++cursor.row;
    } else {
        scrollWholePage(page, fill);
    }
}

}  // namespace

void writeConsoleOutput(std::string_view text) {
    ConsoleState& state = console();
    const int page = state.visiblePage;
    CursorPosition& cursor = state.cursors[static_cast<std::size_t>(page)];
    for (const char c : text) {
        if (c == '\n') {
            consoleLineEnd(page, cursor);
            continue;
        }
        if (cursor.col > SCREEN_COLS) consoleLineEnd(page, cursor);
        state.memory[cellOffset(page, cursor.row, cursor.col)] = static_cast<std::uint8_t>(c);
        ++cursor.col;
    }
}

}  // namespace console
