// Code page 437: the glyph of every byte of the PC text display, as Unicode.
#pragma once

#include <cstdint>

namespace console {

// The Unicode glyph that the display shows for the byte (00h shows as a blank).
char32_t cp437Glyph(std::uint8_t byte);

// The byte whose glyph is the code point; below 80h the ASCII byte itself; -1 when code page
// 437 has no such character.
int cp437FromUnicode(char32_t codePoint);

// Writes the UTF-8 form of a code point below 10000h to out (at most 3 bytes); returns the
// number of bytes.
int encodeUtf8(char32_t codePoint, char* out);

}  // namespace console
