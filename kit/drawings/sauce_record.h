// The SAUCE record that art editors append to .ans, .bin and .xb files: the last 128 bytes,
// starting "SAUCE00", with an optional comment block before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kit {

// The size of the record, and the data types whose width it gives.
inline constexpr std::size_t SAUCE_RECORD_BYTES = 128;
inline constexpr std::uint8_t SAUCE_CHARACTER_DATA = 1;  // ANSI, ASCII and the like
inline constexpr std::uint8_t SAUCE_BINARY_TEXT = 5;

// The fields of the record that the readers use.
struct SauceRecord {
    std::uint8_t dataType = 0;
    std::uint8_t fileType = 0;
    std::uint16_t typeInfo1 = 0;  // for character data: the width in columns
    std::uint16_t typeInfo2 = 0;  // for character data: the number of rows
    std::uint8_t commentLines = 0;
    std::uint8_t flags = 0;  // bit 0: non-blink (iCE colour) mode
};

// A file split into what it holds before its SAUCE comment block and record (a view into
// the file), and the record.
struct SauceSplit {
    std::string_view content;  // the whole file when it has no record
    std::optional<SauceRecord> record;
};
SauceSplit splitSauce(std::string_view file);

// The art of a file and what its record (if any) says of it: the width in columns (80 when
// the record gives none) and whether blink stands for a bright background (iCE colours).
struct SauceArt {
    std::string_view content;  // a view into the file
    int width = 80;
    bool iceColours = false;
};
SauceArt sauceArt(std::string_view file);

// True when the record says the blink bit stands for a bright background (iCE colours).
bool iceColours(const SauceRecord& record);

// The width in columns that the record gives: TInfo1 for character data, twice the file
// type for binary text, 0 counting as 80; nothing for other data types.
std::optional<int> sauceWidth(const SauceRecord& record);

}  // namespace kit
