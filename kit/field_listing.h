// The fields of a form written out for people and programs: an aligned table, a JSON array
// and CSV, each made from one row of (column, value) pairs per field. Labels and default
// values are converted from CP437 to UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// The columns of a field listing, in its order.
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

// The name of one column ("row").
constexpr std::string_view fieldColumnName(FieldColumn column) {
    return FIELD_COLUMN_NAMES[static_cast<std::size_t>(column)];
}

// A header line and one line per field: n, row, col, length, numeric, necessary (yes/no),
// label, default; columns aligned, numbers to the right.
std::string fieldsTable(const std::vector<forms::Field>& fields);

// One JSON array of objects {"n":1,"row":4,"col":22,"length":8,"numeric":true,...}, one
// object a line.
std::string fieldsJson(const std::vector<forms::Field>& fields);

// RFC 4180 CSV (lines ended by CR LF) with the header n,row,col,length,numeric,necessary,
// label,default; flags as true or false.
std::string fieldsCsv(const std::vector<forms::Field>& fields);

}  // namespace kit
