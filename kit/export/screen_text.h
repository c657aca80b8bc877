// The screen as lines of UTF-8 text for a terminal or a file: one line per row, CP437 glyphs,
// with or without SGR colours.
#pragma once

#include <string>

#include "console/terminal_output.h"
#include "forms/form.h"

namespace kit {

// The 25 rows as plain UTF-8 lines, each ended by "\n", blanks at a row's end left out.
std::string plainScreenText(const forms::Screen& screen);

// The 25 rows in their colours: where the attribute changes, an SGR sequence naming only what
// changed (blink as SGR 5 and 25); a reset at the end of each line that set colours; blanks in
// light grey on black at a line's end left out. SGR only: no cursor movement, no erasing.
std::string colouredScreenText(const forms::Screen& screen, console::ColourDepth depth);

}  // namespace kit
