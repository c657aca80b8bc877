// What a record's values need of Unicode, from libutf8proc: code points in and out of UTF-8,
// NFC, case, categories, white space and the cells a character takes on a terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The code points of UTF-8 text, or nothing when the bytes are not UTF-8.
std::optional<std::u32string> codePointsOf(std::string_view utf8);

// The UTF-8 form of code points (each a Unicode scalar value).
std::string utf8Of(std::u32string_view codePoints);

// UTF-8 text in normalisation form C (text that is not UTF-8 comes back as it is).
std::string nfc(std::string_view utf8);

// UTF-8 text case-folded and in NFC, for comparing without case.
std::string caseFolded(std::string_view utf8);

// The character in capitals or in small letters (itself when it has no such form).
char32_t upperCase(char32_t c);
char32_t lowerCase(char32_t c);

// Why a record never holds the character: "a control character" (Cc), "a format character"
// (Cf), "an unassigned code point" (Cn), "a private-use character" (Co), "a surrogate" (Cs);
// nothing for every other character.
std::optional<std::string_view> excludedCategory(char32_t c);

// True for white space: the Unicode spaces (Zs, U+00A0 among them) and tab, line feed,
// vertical tab, form feed, carriage return, U+0085, U+2028 and U+2029.
bool isWhiteSpace(char32_t c);

// Code points without their leading and trailing white space.
std::u32string_view trimmedWhiteSpace(std::u32string_view text);

// The cells text takes on a terminal: 1 or 2 for each character (utf8proc_charwidth), 0 for a
// combining mark.
std::size_t cellsOf(std::u32string_view text);

// "U+20AC": the code point's name as messages give it.
std::string codePointName(char32_t c);

}  // namespace kit
