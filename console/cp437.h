// Code page 437: the glyph of every byte of the PC text display, as Unicode, and as UTF-8
// (console/utf8.h encodes it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The Unicode glyph that the display shows for the byte (00h shows as a blank).
char32_t cp437Glyph(std::uint8_t byte);

// The byte whose glyph is the code point; below 80h the ASCII byte itself; -1 when code page
// 437 has no such character.
int cp437FromUnicode(char32_t codePoint);

// Appends the UTF-8 form of the glyph of one byte, as the display shows it: codes 0 to 31 and
// 127 are glyphs too (01h is ☺, 7Fh is ⌂; 00h is a blank), so the result holds no control byte.
void appendCp437Glyph(std::string& utf8, std::uint8_t byte);

// The UTF-8 glyphs of CP437 bytes, as appendCp437Glyph gives them.
std::string cp437ToUtf8(std::string_view cp437);

// The number of characters of UTF-8 text, the cells it takes on a terminal: every byte but a
// continuation byte starts one.
std::size_t utf8Cells(std::string_view utf8);

}  // namespace console
