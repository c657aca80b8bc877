// A form's screen as plain UTF-8 text.
#pragma once

#include <string>

#include "kit/form.h"

namespace kit {

// The glyph of each cell as UTF-8 (codes 0 to 31 and 127 as their CP437 glyphs), 25 lines,
// each ending in a line feed.
std::string plainText(const Screen& screen);

}  // namespace kit
