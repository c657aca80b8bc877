// Text from the form's files made safe for the formats scrkit writes: UTF-8 glyphs of CP437
// bytes and typed UTF-8 text back in CP437, JSON strings and CSV fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The UTF-8 glyphs of CP437 bytes as the PC display shows them: codes 0 to 31 and 127 are
// glyphs too (01h is ☺, 7Fh is ⌂; 00h is a blank), so the result holds no control byte.
std::string cp437ToUtf8(std::string_view cp437);

// Appends the UTF-8 glyph of one CP437 byte, as cp437ToUtf8 converts it.
void appendGlyph(std::string& utf8, std::uint8_t cp437);

// UTF-8 text in CP437, the inverse of cp437ToUtf8 for the characters a field can hold.
struct Cp437Text {
    std::string bytes;           // the byte of each character that has one
    std::size_t characters = 0;  // characters in the text, each a cell of a field
    // The first character without a CP437 byte: a control character, one the code page
    // lacks ("€"), or U+FFFD for bytes that are not UTF-8.
    std::optional<char32_t> unmapped;
};

// Each character of the UTF-8 text as the CP437 byte whose glyph it is.
Cp437Text utf8ToCp437(std::string_view utf8);

// A JSON string literal of UTF-8 text, quotes included: quote and backslash escaped, code
// points below 20h and 7Fh as \u escapes.
std::string jsonString(std::string_view utf8);

// One CSV field (RFC 4180): quoted, inner quotes doubled, when it holds a comma, a quote, a
// carriage return or a line feed, or starts or ends with a blank; else as it is.
std::string csvField(std::string_view text);

}  // namespace kit
