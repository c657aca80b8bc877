// scrkit's messages on standard error: "scrkit: FORM.DEF: record 3: length 0".
#pragma once

#include <string_view>

namespace kit {

// Writes "scrkit: " and the line to standard error, control bytes shown as "?".
void reportError(std::string_view line);

}  // namespace kit
