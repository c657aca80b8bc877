/*
 * Forks a child whose standard streams are pipes, then feeds its input and drains both outputs
 * from one poll loop, so that neither side blocks the other on a full pipe. The loop ends when
 * both outputs are closed or the deadline passes; only then is the child reaped and its status
 * split into exit code or signal. Separate helpers read, write and snapshot files so a run's
 * effects can be compared.
 */
#include "tests/support/process_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe() {
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the program. If it inherited the write end
    // of its own input, it would not see that input end. The copies made by dup2 do not carry the
    // flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    return {fds[0], fds[1]};
}

// Sets the descriptor to -1, which makes a second call harmless and tells the poll loop to skip
// it.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// In the child: the pipes become the standard streams, then the program runs.
[[noreturn]] void execChild(const RunRequest& request, const Pipe& in, const Pipe& out,
                            const Pipe& err) {
    ::dup2(in.read, STDIN_FILENO);
    ::dup2(out.write, STDOUT_FILENO);
    ::dup2(err.write, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);  // ignored by the test itself, not by a shell's programs
    ::signal(SIGXFSZ, SIG_DFL);
    // With the read end closed, a write to standard output raises SIGPIPE or fails with EPIPE.
    if (request.outputReaderGone) {
        const Pipe nobody = makePipe();
        ::dup2(nobody.write, STDOUT_FILENO);
        ::close(nobody.read);
    }
    if (!request.outputFile.empty()) {
        // Opened before the change of directory, so a relative name is resolved from the caller's
        // directory. Exit status 126 marks a failed setup step here, 127 a failed exec.
        const int fd =
            ::open(request.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
    }
    if (request.fileSizeLimit >= 0) {
        const auto limit = static_cast<rlim_t>(request.fileSizeLimit);
        const rlimit size{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(126);
    }
    // Done after the redirections, which would otherwise open 0, 1 and 2 again.
    for (const int fd : request.closedDescriptors) ::close(fd);
    if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) ::_exit(126);
    std::vector<std::string> words{request.program};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    // The pointers refer into words, so words must be complete before they are taken and stay
    // unchanged until the exec.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(request.program.c_str(), argv.data());
    ::_exit(127);
}

// One read for each readiness report. A count of 0 is the end of the output and closes the
// descriptor; an interrupted read leaves it open for the next round.
void readInto(int& fd, std::string& into) {
    char buffer[65536];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
        closeFd(fd);
    }
}

}  // namespace

RunResult runProgram(const RunRequest& request) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that ends early must not kill the test
    Pipe in = makePipe();
    Pipe out = makePipe();
    Pipe err = makePipe();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) execChild(request, in, out, err);
    // The parent gives up the child's ends; while it held the write ends, the outputs would not
    // reach their end after the child exits.
    closeFd(in.read);
    closeFd(out.write);
    closeFd(err.write);
    ::fcntl(in.write, F_SETFL, O_NONBLOCK);

    RunResult result;
    std::size_t fed = 0;
    // An empty input ends at once, so a program reading standard input meets its end instead of
    // waiting.
    if (request.input.empty()) closeFd(in.write);
    const auto deadline = std::chrono::steady_clock::now() + request.timeout;
    while (out.read >= 0 || err.read >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // poll ignores entries whose descriptor is -1, so closed streams can stay in the array.
        pollfd watch[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        if (::poll(watch, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        // Tests for any event and not just POLLIN, because a hang-up may arrive alone and must
        // lead to the read that finds the end.
        if (watch[0].revents != 0) readInto(out.read, result.out);
        if (watch[1].revents != 0) readInto(err.read, result.err);
        if (watch[2].revents != 0) {
            const ssize_t count =
                ::write(in.write, request.input.data() + fed, request.input.size() - fed);
            if (count > 0) fed += static_cast<std::size_t>(count);
            // A full pipe (EAGAIN) only means trying later. Other errors, such as EPIPE from a
            // program that stopped reading, end the feeding without failing the run.
            if ((count < 0 && errno != EAGAIN && errno != EINTR) || fed == request.input.size()) {
                closeFd(in.write);
            }
        }
    }
    closeFd(in.write);
    closeFd(out.read);
    closeFd(err.read);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Symbolic links are followed for the type and bytes of an entry, but a linked directory is not
// descended into.
std::map<std::string, std::string> directoryContents(const std::filesystem::path& root) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        if (entry.is_directory()) {
            contents[relative] = "<dir>";
        } else if (entry.is_regular_file()) {
            contents[relative] = readFileBytes(entry.path()).value_or("<unreadable>");
        } else {
            contents[relative] = "<other>";
        }
    }
    return contents;
}

}  // namespace testsupport
