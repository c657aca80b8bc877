// The two requests a program answers before its console starts: "--help" and "--version",
// each only as the whole command line (any other argument is a file name).
#pragma once

#include <optional>
#include <string_view>

namespace console {

// When the command line is exactly "--help" writes usage to standard output, when it is
// exactly "--version" writes "<program> <version>", and returns the exit status: 0, or 1
// when standard output did not take the text. Nothing for any other command line.
std::optional<int> answerInformationRequest(int argc, char** argv, std::string_view program,
                                            std::string_view usage);

}  // namespace console
