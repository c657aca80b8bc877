// Runs a real program of the toolkit as a separate process, with its standard input,
// output and error on pipes, in a scratch directory.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace testsupport {

struct RunRequest {
    std::string program;                 // path of the executable
    std::vector<std::string> arguments;  // after the program name
    std::string input;                   // fed to standard input, which then ends
    std::filesystem::path directory;     // working directory; empty: the current one
    std::chrono::milliseconds timeout{10000};
    // Faults of the surroundings the program starts in:
    std::vector<int> closedDescriptors{};  // of 0, 1 and 2: closed when the program starts
    std::string outputFile{};              // when set, standard output is this file (/dev/full)
    bool outputReaderGone = false;         // standard output is a pipe nobody reads any more
    long fileSizeLimit = -1;               // the largest file it may write (ulimit -f), in bytes
};

struct RunResult {
    std::string out;
    std::string err;
    int exitStatus = -1;    // the exit code; -1 when a signal ended the program
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // killed after the timeout
};

// Starts the program (SIGPIPE and SIGXFSZ with their default action), feeds its input, collects
// both outputs until it ends (or kills it after the timeout), and returns what it did.
RunResult runProgram(const RunRequest& request);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);
// Creates or replaces a file with exactly these bytes.
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Every entry under a directory, by its path relative to it: a file's bytes, "<dir>" for a
// directory, "<other>" for anything else. Tests compare it before and after a run.
std::map<std::string, std::string> directoryContents(const std::filesystem::path& root);

}  // namespace testsupport
