// Field designation (field_table.cpp) and the field definitions file
// (field_definitions_file.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace designer {

inline constexpr int MAX_FIELDS = 20;
inline constexpr int DEFAULT_VALUE_BYTES = 80;
inline constexpr int FIELD_RECORD_BYTES = 90;

struct FieldRecord {
    std::int16_t column = 0;
    std::int16_t row = 0;
    std::int16_t length = 0;
    std::int16_t numericFlag = 0;
    std::int16_t necessaryFlag = 0;
    std::array<char, DEFAULT_VALUE_BYTES> defaultValue{};
};

using FieldTable = std::array<FieldRecord, MAX_FIELDS>;

// The one FieldTable of the run (slots 1 to MAX_FIELDS are indices 0 to MAX_FIELDS - 1).
FieldTable& fieldTable();
void resetFieldTable();

void designateField();
bool highlightLength();
// Swaps a cell's foreground and background on the active page (through the attribute
// rule, the foreground's intensity and the blink bit are lost on a second swap).
void highlightCell(int row, int col);
// The attribute of a cell of an accepted field, from the cell's attribute as it was: the
// old background as text colour, one below the old foreground (0 to 7) as background, no
// blink; a black foreground keeps a black background.
std::uint8_t fieldColours(std::uint8_t attribute);
// Paints the cells of a row from firstColumn to lastColumn in their field colours.
void paintInverse(std::int16_t row, std::int16_t firstColumn, std::int16_t lastColumn);
int cellBackground(std::int16_t row, std::int16_t col);
int cellForeground(std::int16_t row, std::int16_t col);

// The 90 bytes of a record as the file holds them, little-endian.
std::array<std::uint8_t, FIELD_RECORD_BYTES> encodeRecord(const FieldRecord& record);
// The record that 90 bytes of the file hold (bytes has at least FIELD_RECORD_BYTES).
FieldRecord decodeRecord(std::string_view bytes);

void saveDefinitions(const std::string& baseName);

}  // namespace designer
