// The fields of a form written out for people and programs: an aligned table, a JSON array
// and CSV, each made from one row of (column, value) pairs per field. Labels and default
// values are converted from CP437 to UTF-8. A form with a field table (FORM.fields.json)
// lists its keys too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// The columns of a field listing of the .DEF, in its order.
enum class FieldColumn : std::uint8_t {
    Number,
    Row,
    Col,
    Length,
    Numeric,
    Necessary,
    Label,
    Default
};

// Their names: the header of the table and of the CSV, the members of the JSON, and the
// columns scrkit define reads back.
inline constexpr std::array<std::string_view, 8> FIELD_COLUMN_NAMES = {
    "n", "row", "col", "length", "numeric", "necessary", "label", "default"};

// The columns a field table adds to the CSV of a form that has one, in their order (choices
// only in JSON).
inline constexpr std::array<std::string_view, 12> FIELD_TABLE_CSV_COLUMNS = {
    "name",          "type",   "help",    "min",  "max",  "places",
    "decimal_comma", "format", "pattern", "case", "join", "autoskip"};

// The name of one column ("row").
constexpr std::string_view fieldColumnName(FieldColumn column) {
    return FIELD_COLUMN_NAMES[static_cast<std::size_t>(column)];
}

// A header line and one line per field: n, row, col, length, numeric, necessary (yes/no),
// name (in records), type ("-" for a field no field table describes), label, default;
// columns aligned, numbers to the right.
std::string fieldsTable(const std::vector<forms::Field>& fields);

// One JSON array of objects {"n":1,"row":4,"col":22,"length":8,"numeric":true,...}, one
// object a line; with typed (the form has a field table) each object goes on with the keys
// its entry gives ("name", "type", ...), as FORM.fields.json holds them.
std::string fieldsJson(const std::vector<forms::Field>& fields, bool typed = false);

// RFC 4180 CSV (lines ended by CR LF) with the header n,row,col,length,numeric,necessary,
// label,default and with typed the columns of FIELD_TABLE_CSV_COLUMNS, empty where an entry
// gives no value; flags as true or false.
std::string fieldsCsv(const std::vector<forms::Field>& fields, bool typed = false);

}  // namespace kit
