/*
 * Walks the screen cell by cell and writes each character's CP437 glyph as UTF-8, leaving the
 * colours out.
 */
#include "kit/text_export.h"

#include "console/cp437.h"

namespace kit {

std::string plainText(const Screen& screen) {
    std::string text;
    text.reserve(console::IMAGE_BYTES * 2);
    char utf8[4];
    for (int row = 0; row < console::SCREEN_ROWS; ++row) {
        for (int col = 0; col < console::SCREEN_COLS; ++col) {
            // A row is 160 bytes and a cell two, character first: row 1, col 2 is at 164.
            const std::uint8_t character = screen[static_cast<std::size_t>(160 * row + 2 * col)];
            text.append(utf8, static_cast<std::size_t>(
                                  console::encodeUtf8(console::cp437Glyph(character), utf8)));
        }
        text += '\n';
    }
    return text;
}

}  // namespace kit
