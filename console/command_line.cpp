/*
 * Keeps the arguments given at program start and builds the command tail from them anew on each
 * call; until setCommandLine has run, the tail is empty.
 */
#include "console/command_line.h"

#include <utility>
#include <vector>

#include "console/ascii.h"

namespace console {

namespace {

std::vector<std::string> arguments;

}  // namespace

void setCommandLine(int argc, char** argv) {
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string commandTail() {
    std::string tail;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) tail += ' ';
        tail += arguments[i];
    }
    const std::size_t start = tail.find_first_not_of(' ');
    // A tail of blanks alone has no start, so all of it is erased.
    tail.erase(0, start == std::string::npos ? tail.size() : start);
    const std::size_t end = tail.find('\r');
    if (end != std::string::npos) tail.erase(end);
    return upperAscii(std::move(tail));
}

}  // namespace console
