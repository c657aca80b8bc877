// Checking a filled-in record before it is written: characters the form can hold, no text
// longer than its field, necessary fields filled, numeric fields holding numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "kit/records/record.h"

namespace kit {

struct RecordProblem {
    std::size_t field = 0;  // index into the form's fields
    std::string message;    // UTF-8 ("Limit must be a number.")
};

// The words of a necessary field left empty, and of a numeric field not holding a number;
// CP437 (recordProblems gives them in UTF-8; the served page has its browser say the same).
std::string missingMessage(const forms::Field& field);
std::string notNumberMessage(const forms::Field& field);

// Every field, in field order, that keeps the record from being written, each with its first
// problem: a character code page 437 lacks (or a control character), more characters than
// the field has cells, a necessary field empty, a numeric field not holding a number.
// The record holds one value per field of the form. A form with a field table is checked by
// the one checker of typed values instead (checkRecordColumns): the words it says.
std::vector<RecordProblem> recordProblems(const forms::Form& form, const Record& record);

// The first of the record's problems.
std::optional<RecordProblem> checkRecord(const forms::Form& form, const Record& record);

}  // namespace kit
