// Whole-file reads for scrkit's inputs.
#pragma once

#include <string>

namespace kit {

struct FileBytes {
    int failure = 0;  // 0, or the console failure number of a read error
    std::string bytes;
};

// Reads everything from an open descriptor to the end of the file (at most limit bytes),
// then closes it.
FileBytes readAndClose(int fd, std::size_t limit);

}  // namespace kit
