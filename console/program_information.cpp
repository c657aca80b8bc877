#include "console/program_information.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#ifndef TOOLKIT_VERSION
#define TOOLKIT_VERSION "unknown"
#endif

namespace console {

namespace {

void writeToStandardOutput(std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(STDOUT_FILENO, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

}  // namespace

bool answerInformationRequest(int argc, char** argv, std::string_view program,
                              std::string_view usage) {
    if (argc != 2) return false;
    const std::string_view argument = argv[1];
    if (argument == "--help") {
        writeToStandardOutput(usage);
        return true;
    }
    if (argument == "--version") {
        writeToStandardOutput(std::string(program) + " " + TOOLKIT_VERSION + "\n");
        return true;
    }
    return false;
}

}  // namespace console
