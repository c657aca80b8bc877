// A look at the cells of the console's display memory, for tests of what was written there.
#pragma once

#include <string>

#include "console/text_screen.h"

namespace testsupport {

// The characters of columns first to last of a row of a display page (rows and columns from 1).
std::string rowText(int page, int row, int first = 1, int last = console::SCREEN_COLS);

// The text of a whole row of a display page without the blanks at its end.
std::string trimmedRowText(int page, int row);

}  // namespace testsupport
