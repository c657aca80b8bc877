// scrkit's messages on standard error: "scrkit: FORM.DEF: record 3: length 0".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The text as a message shows it: its control bytes (below 20h, and 7Fh) as "?".
std::string shownInMessage(std::string_view text);

// A name as a message quotes it: in double quotes, control bytes shown as "?" ("\"ZIP\"").
std::string quotedName(std::string_view name);

// Writes "scrkit: " and the line to standard error, control bytes shown as "?".
void reportError(std::string_view line);

// "FORM.SCR: File not found": a file's name and the message of a console failure number.
std::string failureLine(std::string_view file, int failure);

// Writes each line as reportError does.
void reportErrors(const std::vector<std::string>& lines);

}  // namespace kit
