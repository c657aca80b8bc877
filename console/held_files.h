// The files a program holds open while it runs (the converter's dump): a file being saved
// must not be one of them, and the ending closes them.
#pragma once

#include <string>

namespace console {

// Remembers a descriptor the program holds open until it ends.
void holdOpenFile(int fd);
// True when path (symbolic links followed) is the same file as one the program holds open,
// however the two names are spelt.
bool isHeldOpen(const std::string& path);
// Closes every held file and forgets them (the ending of the program).
void closeHeldFiles();

}  // namespace console
