// UTF-8 text read back into code page 437 bytes: the inverse of the glyphs scrkit prints
// (console::appendCp437Glyph), for drawings and tables people write in a text editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The CP437 byte a character stands for in the toolkit's text: ASCII as itself, the glyphs
// ☺ to ▼ and ⌂ for 01h to 1Fh and 7Fh, U+00A0 for FFh. Empty for the C0 control characters
// and for characters code page 437 lacks.
std::optional<std::uint8_t> cp437ByteFor(char32_t codePoint);

// UTF-8 text as CP437 bytes, or the reason it cannot be ("U+20AC '€' has no code page 437
// form", "invalid UTF-8 byte E2h", "control character U+0007 is not allowed").
struct Cp437Text {
    std::string bytes;
    std::optional<std::string> problem;
};
Cp437Text utf8ToCp437(std::string_view utf8);

// UTF-8 text typed into a field, as its cells take it: the CP437 byte of each character that
// has one, the number of characters (each a cell), and the first character without a byte
// (a control character, one the code page lacks such as U+20AC, or U+FFFD for bytes that are
// not UTF-8).
struct FieldCells {
    std::string bytes;
    std::size_t characters = 0;
    std::optional<char32_t> unmapped;
};
FieldCells fieldCellsOf(std::string_view utf8);

// "invalid UTF-8 byte E2h": the problem with the bytes at the start of utf8.
std::string invalidUtf8Message(std::string_view utf8);
// "U+20AC '€' has no code page 437 form"; "control character U+0007 is not allowed". The
// glyph is left out of a character that would act on the terminal (C1 controls, invisible
// and direction marks): "U+0085 has no code page 437 form".
std::string noCp437FormMessage(char32_t codePoint);

}  // namespace kit
