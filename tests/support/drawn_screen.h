// Expected screens for the tests of the drawing readers: texts placed over blanks, and a
// readable account of how two 4000-byte screens differ.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// CP437 text written from (row, col), 1-based, in one attribute.
struct PlacedText {
    int row, col;
    std::string text;
    std::uint8_t attribute;
};

// A screen of blanks in blankAttribute with the texts written over it in order.
std::string screenWith(std::uint8_t blankAttribute, const std::vector<PlacedText>& texts);

// Empty when the screens are equal; else their first differing cells (at most 8), one a
// line: "row 1, col 9: 41h 07h, expected 20h 07h".
std::string screenDifferences(std::span<const std::uint8_t> actual, std::string_view expected);

}  // namespace testsupport
