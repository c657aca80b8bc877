/*
 * Builds and edits text screens as byte strings in which a cell takes two bytes, the character and
 * then its attribute.
 */
#include "tests/support/screen_bytes.h"

namespace testsupport {

std::string filledScreen(char character, std::uint8_t attribute) {
    std::string screen;
    for (int cell = 0; cell < SCREEN_BYTES / 2; ++cell) {
        screen += character;
        screen += static_cast<char>(attribute);
    }
    return screen;
}

void putText(std::string& screen, int row, int col, std::string_view text, std::uint8_t attribute) {
    // Row 2, col 3 gives 160 * 1 + 2 * 2 = 164. The caller must keep the text inside the string.
    std::size_t at = static_cast<std::size_t>(160 * (row - 1) + 2 * (col - 1));
    for (const char character : text) {
        screen[at] = character;
        screen[at + 1] = static_cast<char>(attribute);
        at += 2;
    }
}

std::string imageFile(std::string_view screen) {
    // The list of characters keeps its zero bytes, at which a C string would end.
    std::string file = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
    file += screen;
    return file;
}

std::string paintedScreen(std::string_view dump) {
    std::string screen(dump.substr(0, SCREEN_BYTES));
    for (std::size_t at = 1; at < screen.size(); at += 2) {
        screen[at] = static_cast<char>(screen[at] & 0x7F);
    }
    return screen;
}

}  // namespace testsupport
