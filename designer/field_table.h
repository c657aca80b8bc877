// Field designation (field_table.cpp) and the field definitions file
// (field_definitions_file.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/field_colours.h"
#include "forms/field_record.h"

namespace designer {

// The record of one field and its file format are the forms library's.
using forms::DEFAULT_VALUE_BYTES;
using forms::FIELD_RECORD_BYTES;
using forms::FieldRecord;
using forms::MAX_FIELDS;

using FieldTable = std::array<FieldRecord, MAX_FIELDS>;

// The one FieldTable of the run (slots 1 to MAX_FIELDS are indices 0 to MAX_FIELDS - 1).
FieldTable& fieldTable();
void resetFieldTable();

void designateField();
// Lets the user stretch the new field's highlight with Left and Right from the cursor cell,
// up to one free cell before the next field of the row; true when Esc aborted it, false
// when Enter accepted it (the field's length is then in its table slot).
bool highlightLength();
// Swaps a cell's foreground and background on the active page (through the attribute
// rule, the foreground's intensity and the blink bit are lost on a second swap).
void highlightCell(int row, int col);
// The colours of an accepted field's cells (forms/field_colours.h).
using forms::fieldColours;
// Paints the cells of a row from firstColumn to lastColumn in their field colours.
void paintInverse(std::int16_t row, std::int16_t firstColumn, std::int16_t lastColumn);
int cellBackground(std::int16_t row, std::int16_t col);
int cellForeground(std::int16_t row, std::int16_t col);

// A record's 90 bytes and back (forms/field_record.h).
using forms::decodeRecord;
using forms::encodeRecord;

void saveDefinitions(const std::string& baseName);

}  // namespace designer
