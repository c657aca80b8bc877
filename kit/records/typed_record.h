// A record of a form with a field table as the stores keep it: one column per value (the
// parts a join puts together are one), named by the fields' names, each value checked and
// normalised by the one checker, and written typed: integers, decimals in minor units, ISO
// dates, NULL for an empty typed value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "kit/records/calendar_date.h"
#include "kit/records/record.h"

namespace kit {

// One column of the stores: the field whose name and type it takes, and the fields (that one
// and those that join it, in field order) whose texts make its value.
struct RecordColumn {
    std::string name;
    std::size_t field = 0;
    std::vector<std::size_t> parts;
};

// The names of the values of the form's records, as the stores read them back: its columns'
// names on a form with a field table, else its labels.
std::vector<std::string> recordKeys(const forms::Form& form);

// The field that field i continues (following joins back), or i itself.
std::size_t joinHead(const std::vector<forms::Field>& fields, std::size_t i);

// The columns of a form: one per field, but one for each field and the fields that join it.
std::vector<RecordColumn> recordColumns(const forms::Form& form);

// The text the parts of a column make as one value: a date's day, month and year with its
// format's separators between; the lines of a text run on, with a blank between two where
// the first does not fill its field. Trailing blanks of each part do not count.
std::string joinedText(const forms::Form& form, const RecordColumn& column,
                       const std::vector<std::string>& utf8Texts);

// The place of the value (the column) that field i's text is part of, in a record read back
// by columns: i itself on a form without a field table.
std::size_t columnOfField(const forms::Form& form, std::size_t i);

// The texts the form's fields show of a record read back by its columns: a date in the
// field's format (ISO 8601 in the store), over its parts where others join it; a text that
// runs on over its lines, broken at a blank where the whole does not fit a line. One text
// per field.
std::vector<std::string> fieldTextsOf(const forms::Form& form, const Record& stored);

// A record checked column by column.
struct CheckedRecord {
    std::vector<std::string> values;  // one per column, normalised; empty for a blank value
    struct Problem {
        std::size_t field = 0;  // the column's field
        std::string message;    // UTF-8
    };
    std::vector<Problem> problems;  // in column order, the first problem of each
};

// Checks utf8Texts (one per field of the form) with the one checker, column by column.
CheckedRecord checkRecordColumns(const forms::Form& form, const std::vector<std::string>& utf8Texts,
                                 DateNumber today);

// A value as a typed store holds it.
struct StoredValue {
    enum Kind : std::uint8_t { Null, Integer, Text } kind = Null;
    std::int64_t integer = 0;
    std::string text;
};

// The SQL type of a column in a new table: INTEGER for integers and decimals (in minor units),
// TEXT for the rest.
std::string_view sqlTypeOf(const forms::Field& field);

// The checked value as a typed store holds it: an empty value of a typed field is NULL (of a
// text field ''), an integer as itself, a decimal in minor units (25.50 with 2 places is 2550),
// the rest as text.
StoredValue storedValueOf(const forms::Field& field, const std::string& value);

// The stored value as the checked value it came from: 2550 with 2 places is "25.50", NULL "".
std::string valueOfStored(const forms::Field& field, const StoredValue& stored);

// The checked value as JSON Lines writes it: an integer as a JSON number, a decimal as a
// string that keeps its places ("25.50"), an empty typed value as null, the rest as strings.
std::string jsonOfValue(const forms::Field& field, const std::string& value);

}  // namespace kit
