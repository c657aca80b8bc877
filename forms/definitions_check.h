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
    // A default value longer than its field, or one the field would refuse (UTF-8).
    std::vector<std::string> warnings;
};

// Decodes the content of a .DEF called fileName (for the lines) and checks it: not empty, a
// whole number of records, at most 20, each inside the screen with flags 0 or -1, and no
// two fields of a row that overlap or touch. fileSize, when given, is the size of the whole
// file, of which content is only the start (a huge file is not read to its end).
DefinitionsCheck checkDefinitions(std::string_view content, std::string_view fileName,
                                  std::optional<std::uintmax_t> fileSize = std::nullopt);

// Why a field would refuse its default value as typed text.
struct DefaultFault {
    enum Kind { NONE, NOT_A_NUMBER, CONTROL_CODE } kind = NONE;
    char code = 0;  // CONTROL_CODE: the first control code the value holds
};

// The fault of a default value (trailing blanks removed) in a field numeric or not; the
// length is not looked at (a default only too long is cut to the field).
DefaultFault defaultFault(std::string_view value, bool numeric);

// The fault said in words, for check's warnings and fill's notes (UTF-8): 'default value
// "abc" of a numeric field is not a number'.
std::string defaultFaultText(const DefaultFault& fault, std::string_view value);

// The fields the records describe, numbered from 1, default values without trailing blanks;
// labels are left empty.
std::vector<Field> fieldsOf(const std::vector<FieldRecord>& records);

}  // namespace forms
