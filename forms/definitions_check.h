// The rules that make a field definitions file (.DEF) sound, as scrkit check applies them,
// and the fields its records describe (definitions_check.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/field_record.h"
#include "forms/form.h"

namespace forms {

struct DefinitionsCheck {
    std::vector<FieldRecord> records;  // every whole record, in file order
    // One line each, naming the file and the record: "FORM.DEF: record 3: length 0".
    std::vector<std::string> problems;
    std::vector<std::string> warnings;  // a default value longer than its field
};

// Decodes the content of a .DEF called fileName (for the lines) and checks it: not empty, a
// whole number of records, at most 20, each inside the screen with flags 0 or -1, and no
// two fields of a row that overlap or touch. fileSize, when given, is the size of the whole
// file, of which content is only the start (a huge file is not read to its end).
DefinitionsCheck checkDefinitions(std::string_view content, std::string_view fileName,
                                  std::optional<std::uintmax_t> fileSize = std::nullopt);

// The fields the records describe, numbered from 1, default values without trailing blanks;
// labels are left empty.
std::vector<Field> fieldsOf(const std::vector<FieldRecord>& records);

}  // namespace forms
