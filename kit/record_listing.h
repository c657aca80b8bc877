// Records and kept changes written out as scrkit records prints them: an aligned table for
// a terminal, JSON Lines or CSV, a piece at a time so that memory does not grow with them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The cells of a table row made safe for a terminal: each control character (C0, DEL, C1)
// a "?", so that no value can move the cursor or change the terminal.
std::string terminalSafe(std::string_view utf8);

// The widths of the columns of an aligned table, grown by each row seen.
struct ColumnWidths {
    std::vector<std::size_t> cells;
    void widen(const std::vector<std::string>& row);
};

// One line of an aligned table: the cells (terminal-safe already) padded to the widths and
// two blanks apart, without trailing blanks; the first column to the right.
std::string tableLine(const std::vector<std::string>& row, const ColumnWidths& widths);

}  // namespace kit
