// The program's command line as a DOS program sees it: its command tail.
#pragma once

#include <string>

namespace console {

// Remembers the program's arguments (program start).
void setCommandLine(int argc, char** argv);

// The program's arguments as a DOS command tail: leading blanks dropped, cut at CR or NUL,
// a to z upper-cased, trailing blanks kept.
std::string commandTail();

}  // namespace console
