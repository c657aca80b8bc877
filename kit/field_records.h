// The field definitions file (.DEF) as scrkit reads it: 90-byte little-endian records, and
// the rules that make a file sound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/field_table.h"
#include "kit/form.h"

namespace kit {

struct DefinitionsCheck {
    std::vector<designer::FieldRecord> records;  // every whole record, in file order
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
std::vector<Field> fieldsOf(const std::vector<designer::FieldRecord>& records);

}  // namespace kit
