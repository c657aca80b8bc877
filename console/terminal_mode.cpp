#include "console/terminal_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

namespace console {

namespace {

// Everything below is read by signal handlers: plain data, set before the handlers need it.
termios savedSettings{};
int rawFd = -1;
volatile sig_atomic_t rawModeActive = 0;

char leaveBytes[64];
std::size_t leaveLength = 0;
int leaveFd = STDOUT_FILENO;

char temporaryPath[PATH_MAX + 1];
volatile sig_atomic_t temporaryFileSet = 0;

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t sizeChanged = 0;

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ENDING_SIGNALS) sigaddset(&set, signal);
    return set;
}

extern "C" void onEndingSignal(int signal) {
    if (leaveLength > 0) {
        const ssize_t ignored = ::write(leaveFd, leaveBytes, leaveLength);
        (void)ignored;
    }
    if (rawModeActive) ::tcsetattr(rawFd, TCSAFLUSH, &savedSettings);
    if (temporaryFileSet) ::unlink(temporaryPath);
    ::_exit(128 + signal);
}

extern "C" void onWindowChange(int) {
    const int savedErrno = errno;
    sizeChanged = 1;
    const char byte = 1;
    const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    (void)ignored;
    errno = savedErrno;
}

}  // namespace

void enterRawMode(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return;
    savedSettings = settings;
    rawFd = fd;
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IXON | IXOFF);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) == 0) rawModeActive = 1;
}

void restoreTerminalMode() {
    if (!rawModeActive) return;
    while (::tcsetattr(rawFd, TCSAFLUSH, &savedSettings) != 0 && errno == EINTR) {
    }
    rawModeActive = 0;
}

void handleEndingSignals(std::string_view leaveSequence, int terminalFd) {
    leaveFd = terminalFd;
    leaveLength = std::min(leaveSequence.size(), sizeof leaveBytes);
    if (leaveLength > 0) std::memcpy(leaveBytes, leaveSequence.data(), leaveLength);
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_mask = endingSignalSet();
    sigaddset(&action.sa_mask, SIGWINCH);
    for (const int signal : ENDING_SIGNALS) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;  // ignored by whoever started us (nohup): it stays ignored
        }
        ::sigaction(signal, &action, nullptr);
    }
}

void holdEndingSignals(bool hold) {
    const sigset_t set = endingSignalSet();
    ::sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void rememberTemporaryFile(const char* path) {
    temporaryFileSet = 0;
    const std::size_t length = std::min(std::strlen(path), sizeof temporaryPath - 1);
    std::memcpy(temporaryPath, path, length);
    temporaryPath[length] = '\0';
    temporaryFileSet = 1;
}

void forgetTemporaryFile() {
    temporaryFileSet = 0;
}

void watchWindowSize() {
    if (wakePipe[0] >= 0) return;
    if (::pipe(wakePipe) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (const int fd : wakePipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = onWindowChange;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGWINCH, &action, nullptr);
}

bool takeWindowSizeChange() {
    if (!sizeChanged) return false;
    sizeChanged = 0;
    char buffer[64];
    while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
    return true;
}

int windowChangeFd() {
    return wakePipe[0];
}

}  // namespace console
