// The two requests a program answers before its console starts: "--help" and "--version",
// each only as the whole command line (any other argument is a file name).
#pragma once

#include <string_view>

namespace console {

// When the command line is exactly "--help" writes usage to standard output, when it is
// exactly "--version" writes "<program> <version>"; returns true when it answered one.
bool answerInformationRequest(int argc, char** argv, std::string_view program,
                              std::string_view usage);

}  // namespace console
