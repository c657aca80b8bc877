// Line input: readLine and readItem (line_input.cpp) and the line editor behind them
// (line_editor.cpp).
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "console/line_editor.h"

namespace console {

// Writes the prompt at the cursor, lets the user type and edit a line, and returns it
// exactly as typed; a line end follows Enter when lineEndAfter is true.
std::string readLine(std::string_view prompt, bool lineEndAfter,
                     std::source_location where = std::source_location::current());

// As readLine with a line end after Enter, then parses the line as one text item; a line
// holding more than one item brings "Redo from start" and the prompt again.
std::string readItem(std::string_view prompt,
                     std::source_location where = std::source_location::current());

// The item parsing of readItem on a finished line: false when the line holds more than one
// item.
bool parseItem(std::string_view line, std::string& item);

}  // namespace console
