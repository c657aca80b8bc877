// The designer's one way to take a key: piped keys that run out before the final Esc stop
// the program with "Input past end of file", so a script that forgot it saves nothing and
// is told so.
#pragma once

#include "console/key_codes.h"

namespace designer {

// Waits for the next key (the screen brought up to date first).
console::KeyPress nextKey();

}  // namespace designer
