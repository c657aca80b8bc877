// Checking a filled-in record before it is written: necessary fields filled, numeric fields
// holding numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// A text with its trailing blanks removed, as a record holds it.
std::string withoutTrailingBlanks(std::string_view text);

struct RecordProblem {
    std::size_t field = 0;  // index into the form's fields
    std::string message;    // CP437, for the message box ("Limit must be a number.")
};

// The first field, in field order, that keeps the record from being written; texts holds
// one text per field of the form.
std::optional<RecordProblem> checkRecord(const forms::Form& form,
                                         const std::vector<std::string>& texts);

}  // namespace kit
