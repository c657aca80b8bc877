/*
 * Compares a single argument with the two known requests and writes the reply straight to the
 * descriptor, leaving other command lines to the caller.
 */
#include "console/program_information.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "console/posix_io.h"
#include "toolkit_version.h"

namespace console {

namespace {

// Writes text to standard output; 0, or 1 with a line on standard error when it failed.
int answer(std::string_view program, std::string_view text) {
    const int error = writeAll(STDOUT_FILENO, text);
    if (error == 0) return 0;
    // The result of this write is ignored, as the status is 1 either way.
    writeAll(STDERR_FILENO,
             std::string(program) + ": standard output: " + std::strerror(error) + "\n");
    return 1;
}

}  // namespace

std::optional<int> answerInformationRequest(int argc, char** argv, std::string_view program,
                                            std::string_view usage) {
    // argc counts the program name too, so 2 means one argument.
    if (argc != 2) return std::nullopt;
    const std::string_view argument = argv[1];
    if (argument == "--help") return answer(program, usage);
    if (argument == "--version") {
        return answer(program, std::string(program) + " " + TOOLKIT_VERSION + "\n");
    }
    return std::nullopt;
}

}  // namespace console
