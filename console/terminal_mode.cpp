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
termios rawSettings{};
int rawFd = -1;
volatile sig_atomic_t rawModeActive = 0;

char leaveBytes[64];
std::size_t leaveLength = 0;
int leaveFd = STDOUT_FILENO;

char temporaryPaths[TEMPORARY_FILE_SLOTS][PATH_MAX + 1];
volatile sig_atomic_t temporaryFileSet[TEMPORARY_FILE_SLOTS] = {};

// Bytes to write to standard output when a signal ends the program (records kept for it).
const char* volatile endingOutput = nullptr;
volatile std::size_t endingOutputLength = 0;

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t redrawNeeded = 0;

// Signals whose default action ends the process (but SIGPIPE and SIGXFSZ, which are ignored
// so that the failing write reports the error): each ends the run as SIGTERM does. The
// real-time signals are added when the set is made.
constexpr int ENDING_SIGNALS[] = {
    SIGTERM,   SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Signals of a fault in the program itself: the terminal is put back, then the default action
// (a core dump where the system keeps one) follows. A sanitizer build leaves them to the
// sanitizer, which reports the fault.
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

// The ending signals and the stop from the keyboard's signal: held back while the terminal
// is written to, and while one of their handlers runs.
sigset_t heldSignalSet() {
    sigset_t set = endingSignals();
    sigaddset(&set, SIGTSTP);
    return set;
}

// What the outermost hold of this thread blocked that was not blocked before it.
thread_local sigset_t blockedByHold;
thread_local int holdDepth = 0;

// True unless the program's terminal has another process group in the foreground: a write to
// it or a change of its settings would then stop the program (SIGTTOU) instead.
bool inForeground() {
    const int fd = rawModeActive ? rawFd : leaveFd;
    if (fd < 0) return true;
    const pid_t group = ::tcgetpgrp(fd);
    return group < 0 || group == ::getpgrp();
}

// True when a signal that ends the program waits to be delivered (held by a handler's mask).
bool endingSignalPending() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    const sigset_t ending = endingSignals();
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (sigismember(&ending, signal) == 1 && sigismember(&pending, signal) == 1) return true;
    }
    return false;
}

// Holds SIGTTOU back while a handler writes to the terminal or sets it, so that a shell taking
// the terminal in the meantime cannot stop the program there with an ending signal held.
struct TerminalOutputStopHeld {
    sigset_t before;
    TerminalOutputStopHeld() {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        ::sigprocmask(SIG_BLOCK, &ttou, &before);
    }
    ~TerminalOutputStopHeld() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
};

// The terminal as the program found it: colours and cursor, then its settings. At an ending
// it is left as it is when the program is not in the foreground; a stop puts it back in any
// case, since the shell may already have taken it. Only async-signal-safe calls.
void putTerminalBack(int when, bool evenInBackground = false) {
    if (!evenInBackground && !inForeground()) return;
    const TerminalOutputStopHeld held;
    if (leaveLength > 0) {
        const ssize_t ignored = ::write(leaveFd, leaveBytes, leaveLength);
        (void)ignored;
    }
    if (rawModeActive) ::tcsetattr(rawFd, when, &savedSettings);
}

// Waits, inside a handler, until the program is in the foreground of its terminal again: a
// program continued in the background (bg, or kill %1 whose SIGCONT may come before its
// SIGTERM) would stop again at its first touch of the terminal (SIGTTOU, SIGTTIN) with the
// ending signal held. Meanwhile only the ending signals and SIGCONT come through: an ending
// signal ends the program, leaving the terminal to the shell.
void waitUntilForeground() {
    const sigset_t ending = endingSignals();
    sigset_t open;
    sigfillset(&open);
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (sigismember(&ending, signal) == 1) sigdelset(&open, signal);
    }
    sigdelset(&open, SIGCONT);
    while (!inForeground()) ::sigsuspend(&open);
}

// After a stop: raw mode again, and the whole screen drawn anew at the next refresh, once
// the program is in the foreground.
void takeTerminalBack() {
    waitUntilForeground();
    {
        const TerminalOutputStopHeld held;
        if (rawModeActive) ::tcsetattr(rawFd, TCSANOW, &rawSettings);
    }
    redrawNeeded = 1;
    const char byte = 1;
    const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    (void)ignored;
}

// Writes the bytes kept for the ending to standard output; a terminal in the background takes
// them too (SIGTTOU is held), since they are the user's records.
void writeEndingOutput() {
    const char* bytes = endingOutput;
    std::size_t left = endingOutputLength;
    if (bytes == nullptr || left == 0) return;
    const TerminalOutputStopHeld held;
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Removes the temporary files registered.
void removeTemporaryFiles() {
    for (int slot = 0; slot < TEMPORARY_FILE_SLOTS; ++slot) {
        if (temporaryFileSet[slot]) ::unlink(temporaryPaths[slot]);
    }
}

extern "C" void onEndingSignal(int signal) {
    putTerminalBack(TCSAFLUSH);
    writeEndingOutput();
    removeTemporaryFiles();
    ::_exit(128 + signal);
}

// Installed with SA_RESETHAND and SA_NODEFER: the raise meets the default action at once.
extern "C" void onFaultSignal(int signal) {
    putTerminalBack(TCSAFLUSH);
    removeTemporaryFiles();
    ::raise(signal);
}

extern "C" void onStopSignal(int) {
    const int savedErrno = errno;
    putTerminalBack(TCSADRAIN, true);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &standard, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);  // the process stops here until it is continued
    ::sigaction(SIGTSTP, &ours, nullptr);
    // Continued to end (kill %1 sends SIGTERM and SIGCONT): the ending signal comes as soon
    // as this handler returns, and the terminal is not taken back first.
    if (!endingSignalPending()) takeTerminalBack();
    errno = savedErrno;
}

extern "C" void onContinueSignal(int) {
    const int savedErrno = errno;
    if (!endingSignalPending()) takeTerminalBack();
    errno = savedErrno;
}

extern "C" void onWindowChange(int) {
    const int savedErrno = errno;
    redrawNeeded = 1;
    const char byte = 1;
    const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    (void)ignored;
    errno = savedErrno;
}

// Installs the handler for signal, unless whoever started us ignores it (nohup): then it
// stays ignored.
void catchUnlessIgnored(int signal, void (*handler)(int), int flags) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = heldSignalSet();
    sigaddset(&action.sa_mask, SIGWINCH);
    ::sigaction(signal, &action, nullptr);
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
    rawSettings = settings;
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
    ::signal(SIGPIPE, SIG_IGN);  // a write to a closed pipe fails with EPIPE instead
    ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the file size limit fails with EFBIG
    for (const int signal : ENDING_SIGNALS) catchUnlessIgnored(signal, onEndingSignal, 0);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        catchUnlessIgnored(signal, onEndingSignal, 0);
    }
#ifndef SANITIZED_BUILD
    for (const int signal : FAULT_SIGNALS) {
        catchUnlessIgnored(signal, onFaultSignal, SA_RESETHAND | SA_NODEFER);
    }
#endif
    catchUnlessIgnored(SIGTSTP, onStopSignal, SA_RESTART);
    catchUnlessIgnored(SIGCONT, onContinueSignal, SA_RESTART);
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ENDING_SIGNALS) sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
}

void holdEndingSignals(bool hold) {
    if (hold) {
        const sigset_t set = heldSignalSet();
        sigset_t before;
        ::pthread_sigmask(SIG_BLOCK, &set, &before);
        if (holdDepth++ > 0) return;
        blockedByHold = set;
        for (int signal = 1; signal < NSIG; ++signal) {
            if (sigismember(&before, signal) == 1) sigdelset(&blockedByHold, signal);
        }
    } else if (holdDepth > 0 && --holdDepth == 0) {
        ::pthread_sigmask(SIG_UNBLOCK, &blockedByHold, nullptr);
    }
}

void setEndingOutput(std::string_view bytes) {
    endingOutput = nullptr;
    endingOutputLength = bytes.size();
    endingOutput = bytes.empty() ? nullptr : bytes.data();
}

int rememberTemporaryFile(const char* path) {
    for (int slot = 0; slot < TEMPORARY_FILE_SLOTS; ++slot) {
        if (temporaryFileSet[slot]) continue;
        const std::size_t length = std::min(std::strlen(path), sizeof temporaryPaths[slot] - 1);
        std::memcpy(temporaryPaths[slot], path, length);
        temporaryPaths[slot][length] = '\0';
        temporaryFileSet[slot] = 1;
        return slot;
    }
    return -1;
}

void forgetTemporaryFile(int slot) {
    for (int each = 0; each < TEMPORARY_FILE_SLOTS; ++each) {
        if (slot == each || slot == ALL_TEMPORARY_FILES) temporaryFileSet[each] = 0;
    }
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
    if (!redrawNeeded) return false;
    redrawNeeded = 0;
    char buffer[64];
    while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
    return true;
}

int windowChangeFd() {
    return wakePipe[0];
}

}  // namespace console
