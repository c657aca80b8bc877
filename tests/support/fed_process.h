// A program of the toolkit running in the background with its standard input on a pipe the
// test writes to as it goes (keys typed over time), its standard output thrown away and its
// standard error kept in a file, then waited for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process_run.h"

namespace testsupport {

// A running program; killed, if still running, when it goes out of scope.
struct FedProcess {
    pid_t pid = -1;
    int input = -1;                   // the write end of its standard input
    std::filesystem::path errorFile;  // its standard error
    FedProcess() = default;
    ~FedProcess();
    FedProcess(const FedProcess&) = delete;
    FedProcess& operator=(const FedProcess&) = delete;
};

// Starts program with arguments in directory; its standard error goes to errorFile.
bool startFed(FedProcess& process, const std::string& program,
              const std::vector<std::string>& arguments, const std::filesystem::path& directory,
              const std::filesystem::path& errorFile);

// Writes bytes to its standard input; false when it no longer reads them.
bool feed(FedProcess& process, std::string_view bytes);

// Ends its input and waits for it to end within timeout (then kills it): its standard error
// and exit status.
RunResult finishFed(FedProcess& process,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace testsupport
