// The system's own console output, as the failure report uses it: unlike write, it scrolls
// all 25 rows and leaves each cell's attribute as it is.
#pragma once

#include <string_view>

namespace console {

// Writes text at the cursor of the visible page: each character keeps the attribute already
// in its cell, "\n" is a line end (carriage return and line feed), and a line end on row 25
// scrolls all 25 rows.
void writeConsoleOutput(std::string_view text);

}  // namespace console
