// A program ended by a signal in the middle of saving a file: strace holds its fsync while
// the temporary file is there, and SIGTERM is sent to it then.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/process_run.h"

namespace testsupport {

// Runs "program commandLine" (commandLine: words for the shell) in directory under strace,
// which holds each fsync for 3 s; once a hidden file whose name starts with "." and
// temporaryStem is there, sends the program SIGTERM. The output is "status N\n" with the
// program's exit status, after "no temporary file seen\n" when none appeared. Needs
// /usr/bin/strace.
RunResult endWhileSaving(const std::string& program, const std::string& commandLine,
                         const std::filesystem::path& directory, std::string_view temporaryStem);

}  // namespace testsupport
