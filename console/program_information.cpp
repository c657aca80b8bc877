#include "console/program_information.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "console/posix_io.h"

#ifndef TOOLKIT_VERSION
#define TOOLKIT_VERSION "unknown"
#endif

namespace console {

bool answerInformationRequest(int argc, char** argv, std::string_view program,
                              std::string_view usage) {
    if (argc != 2) return false;
    const std::string_view argument = argv[1];
    if (argument == "--help") {
        writeAll(STDOUT_FILENO, usage);
        return true;
    }
    if (argument == "--version") {
        writeAll(STDOUT_FILENO, std::string(program) + " " + TOOLKIT_VERSION + "\n");
        return true;
    }
    return false;
}

}  // namespace console
