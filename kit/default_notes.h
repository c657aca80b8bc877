// What fill says about the fields it starts empty because they would refuse their default
// values as typed text.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"

namespace kit {

// One line per such field, in field order, UTF-8 and without "scrkit: ": 'FORM: Limit:
// default value "abc" of a numeric field is not a number; the field starts empty'.
std::vector<std::string> defaultNotes(const forms::Form& form);

}  // namespace kit
