/*
 * Runs a server program as a child process, learns its port from what it prints to standard error,
 * and ends it. The two start functions differ in the channel they open, a pipe or a
 * pseudo-terminal, and share startWithError for the fork and the wait for the port. Text enters
 * server.err through readError, both while starting and while stopping, so the result of
 * stopServer holds the output from the first line on. Call stopServer after a failed start too, as
 * it collects the exit status; it leaves pid at -1, so that the destructor has nothing to kill.
 */
#include "tests/support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include "tests/support/pseudo_terminal.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the server wrote to standard error within timeout; false once it is closed.
bool readError(ServerProcess& server, std::chrono::milliseconds timeout) {
    if (server.errorFd < 0) return false;
    pollfd watch{server.errorFd, POLLIN, 0};
    // Silence is not the end: a timeout returns true, and the callers check their own deadlines.
    if (::poll(&watch, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t count = ::read(server.errorFd, buffer, sizeof buffer);
    if (count > 0) {
        server.err.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
    // A count of 0 is the end of a pipe; a pseudo-terminal whose other end is closed gives an
    // error instead, and both close the descriptor.
    if (count < 0 && errno == EINTR) return true;
    ::close(server.errorFd);
    server.errorFd = -1;
    return false;
}

// The port of the line "scrkit: serving ... at http[s]://HOST:PORT/ ...", once it is whole.
std::optional<int> servedPort(const std::string& err) {
    const std::size_t serving = err.find("serving ");
    // A search from npos finds nothing, so a missing part carries through to the test below.
    std::size_t url = err.find(" at http://", serving);
    if (url == std::string::npos) url = err.find(" at https://", serving);
    const std::size_t end = err.find("/ ", url);
    const std::size_t colon = err.rfind(':', end);
    if (serving == std::string::npos || url == std::string::npos || end == std::string::npos ||
        colon == std::string::npos || colon < url || err.find('\n', end) == std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(err.substr(colon + 1, end - colon - 1));
}

}  // namespace

ServerProcess::~ServerProcess() {
    // Waiting after the kill keeps the child from staying behind as a zombie.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (errorFd >= 0) ::close(errorFd);
}

namespace {

// Starts the server with error[1] as its standard error and reads error[0] until it names
// its port.
bool startWithError(ServerProcess& server, const std::string& program,
                    const std::vector<std::string>& arguments,
                    const std::filesystem::path& directory, std::chrono::milliseconds timeout,
                    const int (&error)[2]) {
    // A line left from an earlier run would be taken for this server's port.
    server.err.clear();
    server.port = 0;
    server.pid = ::fork();
    if (server.pid < 0) throw std::runtime_error("fork failed");
    if (server.pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(error[1], STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        // Status 126 means the directory could not be entered, 127 that the program could not be
        // run; either way standard error closes and the start returns false.
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        std::vector<std::string> words{program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // argv points into the strings of words, which must stay unchanged until execv.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(error[1]);
    // The write end is closed here first; a copy kept open would hide the end of the server's
    // output.
    server.errorFd = error[0];
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (const std::optional<int> port = servedPort(server.err)) {
            server.port = *port;
            return true;
        }
        // Short slices let the deadline be checked even when the server prints nothing.
        if (!readError(server, std::chrono::milliseconds(100))) return false;
    }
    return false;
}

}  // namespace

bool startServer(ServerProcess& server, const std::string& program,
                 const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                 std::chrono::milliseconds timeout) {
    int error[2];
    // Close-on-exec keeps the pipe's own descriptors out of the server; the copy dup2 makes as
    // standard error stays open.
    if (::pipe2(error, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    return startWithError(server, program, arguments, directory, timeout, error);
}

bool startServerOnTerminal(ServerProcess& server, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& directory,
                           std::chrono::milliseconds timeout) {
    PseudoTerminal terminal;
    if (!openPseudoTerminal(terminal, true)) throw std::runtime_error("no pseudo-terminal");
    const int error[2] = {terminal.master, terminal.terminal};
    return startWithError(server, program, arguments, directory, timeout, error);
}

RunResult stopServer(ServerProcess& server, int signal, std::chrono::milliseconds timeout) {
    RunResult result;
    if (server.pid <= 0) return result;
    if (signal != 0) ::kill(server.pid, signal);
    const Clock::time_point deadline = Clock::now() + timeout;
    // Reading on while waiting keeps a server with much to say from blocking on a full pipe before
    // it can exit.
    while (readError(server, std::chrono::milliseconds(50))) {
        if (Clock::now() > deadline) {
            result.timedOut = true;
            ::kill(server.pid, SIGKILL);
        }
    }
    int status = 0;
    // A signal to the test itself can interrupt the wait, which is then taken up again.
    while (::waitpid(server.pid, &status, 0) < 0 && errno == EINTR) {
    }
    server.pid = -1;
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.err = server.err;
    return result;
}

}  // namespace testsupport
