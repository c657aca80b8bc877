/*
 * Reads characters straight from the console's display memory, so tests see what was written
 * without going through any output routine.
 */
#include "tests/support/console_cells.h"

namespace testsupport {

std::string rowText(int page, int row, int first, int last) {
    std::string text;
    for (int col = first; col <= last; ++col) {
        text += static_cast<char>(console::console().memory[console::cellOffset(page, row, col)]);
    }
    return text;
}

std::string trimmedRowText(int page, int row) {
    const std::string text = rowText(page, row);
    // For an all-blank row the search gives npos; adding 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace testsupport
