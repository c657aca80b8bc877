/*
 * Turns cell texts into aligned table lines. Widths count screen cells, not bytes, and must have
 * been widened by every row before the first line is made, or longer cells push later columns out
 * of place.
 */
#include "kit/record_listing.h"

#include <algorithm>

#include "console/cp437.h"

namespace kit {

std::string terminalSafe(std::string_view utf8) {
    std::string safe;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // UTF-8 writes C1 controls as C2 followed by 80 to 9F; C2 A0 and above are printable and
        // pass.
        const bool c1 = byte == 0xC2 && i + 1 < utf8.size() &&
                        static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F) {
            safe += '?';
        } else if (c1) {
            safe += '?';
            // Skips the second byte, so the pair becomes one "?".
            ++i;
        } else {
            safe += utf8[i];
        }
    }
    return safe;
}

void ColumnWidths::widen(const std::vector<std::string>& row) {
    if (cells.size() < row.size()) cells.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
        cells[c] = std::max(cells[c], console::utf8Cells(row[c]));
    }
}

std::string tableLine(const std::vector<std::string>& row, const ColumnWidths& widths) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
        const std::size_t width = c < widths.cells.size() ? widths.cells[c] : 0;
        const std::size_t cells = console::utf8Cells(row[c]);
        const std::string padding(width > cells ? width - cells : 0, ' ');
        if (c > 0) line += "  ";
        line += c == 0 ? padding + row[c] : row[c] + padding;
    }
    // With widths 3 and 4, "7" and "Ann" give "  7  Ann". If only blanks are found, npos + 1 wraps
    // to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

}  // namespace kit
