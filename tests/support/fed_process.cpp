/*
 * Runs a child program whose standard input is a pipe held by the test. startFed forks and fills
 * in the FedProcess, feed writes to the pipe, and finishFed closes it, which the child sees as the
 * end of its input, then collects the status and the error text. A pid or input of -1 means there
 * is nothing left to kill or close, so the destructor can follow either outcome.
 */
#include "tests/support/fed_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace testsupport {

FedProcess::~FedProcess() {
    if (input >= 0) ::close(input);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool startFed(FedProcess& process, const std::string& program,
              const std::vector<std::string>& arguments, const std::filesystem::path& directory,
              const std::filesystem::path& errorFile) {
    int ends[2];
    // Without close-on-exec the child would keep a copy of the write end and never see its own
    // input end. The dup2 copies do not carry the flag.
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[0], STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(error, STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        // Changing directory before the exec means a relative program path is looked up from
        // directory, whereas errorFile was already opened from the test's own.
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(ends[0]);
    ::close(error);
    ::close(nothing);
    if (pid < 0) {
        ::close(ends[1]);
        return false;
    }
    process.pid = pid;
    process.input = ends[1];
    process.errorFile = errorFile;
    return true;
}

// A closed pipe gives false only where the calling process ignores or handles SIGPIPE; by default
// that signal ends it.
bool feed(FedProcess& process, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(process.input, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

RunResult finishFed(FedProcess& process, std::chrono::milliseconds timeout) {
    RunResult result;
    if (process.input >= 0) ::close(process.input);
    process.input = -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // WNOHANG returns at once with 0 while the child runs, which leaves room to check the
        // deadline between naps of 10 ms.
        const pid_t ended = ::waitpid(process.pid, &status, WNOHANG);
        if (ended == process.pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            ::kill(process.pid, SIGKILL);
            ::waitpid(process.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child has been reaped, so its number may be reused; the destructor must not signal it.
    process.pid = -1;
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.err = readFileBytes(process.errorFile).value_or("");
    return result;
}

}  // namespace testsupport
