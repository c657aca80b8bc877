// A server program of the toolkit running in the background for a test: started with its
// standard error on a pipe, its first lines read until it says where it serves, then
// stopped by a signal and waited for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_run.h"

namespace testsupport {

// A server started by startServer; killed, if still running, when it goes out of scope.
struct ServerProcess {
    pid_t pid = -1;
    int errorFd = -1;  // the server's standard error
    std::string err;   // read from it so far
    int port = 0;      // from the line "scrkit: serving ... at http[s]://HOST:PORT/ ..."
    ServerProcess() = default;
    ~ServerProcess();  // kills a server still running
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
};

// Starts program with arguments in directory (standard input and output /dev/null) and
// reads its standard error until it names its port. False when it ends or falls silent
// before; its exit status is then in the result of stopServer.
bool startServer(ServerProcess& server, const std::string& program,
                 const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The same with the server's standard error on the terminal end of a raw pseudo-terminal,
// read from its master end.
bool startServerOnTerminal(ServerProcess& server, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& directory,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Sends the signal (0: none, the server is ending by itself), waits for the server to end
// within timeout (then kills it) and returns its standard error and exit status.
RunResult stopServer(ServerProcess& server, int signal,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace testsupport
