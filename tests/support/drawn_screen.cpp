/*
 * Composes expected screens as character and attribute byte pairs, and compares screens pair by
 * pair. The comparison turns byte offsets back into rows and columns, taking 80 cells of two bytes
 * to a row, and gives text meant for a test's failure message.
 */
#include "tests/support/drawn_screen.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/screen_bytes.h"

namespace testsupport {

namespace {

constexpr int MOST_CELLS_TOLD = 8;

std::string cellText(std::string_view screen, std::size_t at) {
    // A cell needs both its bytes, so a lone last byte also counts as none.
    if (at + 1 >= screen.size()) return "(none)";
    char text[16];
    // Without the unsigned casts, a byte such as F0h could be sign-extended and print as eight
    // digits.
    std::snprintf(text, sizeof text, "%02Xh %02Xh", static_cast<unsigned char>(screen[at]),
                  static_cast<unsigned char>(screen[at + 1]));
    return text;
}

}  // namespace

std::string screenWith(std::uint8_t blankAttribute, const std::vector<PlacedText>& texts) {
    std::string screen = filledScreen(' ', blankAttribute);
    // Where texts overlap, the later one wins.
    for (const PlacedText& placed : texts) {
        putText(screen, placed.row, placed.col, placed.text, placed.attribute);
    }
    return screen;
}

std::string screenDifferences(std::span<const std::uint8_t> actualBytes,
                              std::string_view expected) {
    const std::string actual(actualBytes.begin(), actualBytes.end());
    std::string differences;
    if (actual.size() != expected.size()) {
        differences += "size " + std::to_string(actual.size()) + ", expected " +
                       std::to_string(expected.size()) + "\n";
    }
    int told = 0;
    const std::size_t size = std::max(actual.size(), expected.size());
    for (std::size_t at = 0; at < size && told < MOST_CELLS_TOLD; at += 2) {
        if (std::string_view(actual).substr(at, 2) == expected.substr(at, 2)) continue;
        // Offset 16 gives 16 / 160 + 1 = row 1 and 16 % 160 / 2 + 1 = column 9.
        differences += "row " + std::to_string(at / 160 + 1) + ", col " +
                       std::to_string(at % 160 / 2 + 1) + ": " + cellText(actual, at) +
                       ", expected " + cellText(expected, at) + "\n";
        ++told;
    }
    return differences;
}

}  // namespace testsupport
