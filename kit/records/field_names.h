// What a field is called: the label messages give, the name records, JSON keys, CSV headers
// and database columns use, and the names made from labels for a new field table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// The field's label as UTF-8: the field table's, else the one read off the screen.
std::string labelText(const forms::Field& field);

// The field's name in records: its name in the field table, else its label.
std::string recordName(const forms::Field& field);

// True for an identifier a field table may name a field by: [A-Za-z_][A-Za-z0-9_]*.
bool isFieldName(std::string_view name);

// True for the names a database store gives its own columns ("id", "entered_at",
// "submission_token"), in any case.
bool isReservedName(std::string_view name);

// A name for each field made from its label: ASCII-folded, lower case, "_" for every run of
// other characters ("Date of birth 2" gives date_of_birth_2), "_" before a leading digit,
// "_2", "_3" after a name taken or reserved, field_N for a label without Latin letters.
std::vector<std::string> namesFromLabels(const std::vector<forms::Field>& fields);

}  // namespace kit
