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

// What a command read from the input an operand names.
struct InputBytes {
    std::string name;     // as the messages name it: the operand, or "standard input" for "-"
    std::string failure;  // "art.ans: File not found"; empty when it was read
    std::string bytes;
};

// Reads the whole file the operand names (POSIX path), or standard input for "-"; more than
// limit bytes is refused.
InputBytes readInput(const std::string& operand, std::size_t limit);

}  // namespace kit
