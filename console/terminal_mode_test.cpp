/*
 * Checks raw mode, the signal handlers and the nested signal hold against a real pseudo-terminal
 * and real signals. The fixture keeps the terminal's first settings, and the terminal tests
 * compare later readings with them. Cases that end the process run in a child made by EXPECT_EXIT:
 * the module's static state changes only there, while the terminal and the scratch file are
 * shared, so the parent can inspect what the handler left behind.
 */
#include "console/terminal_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/scratch_directory.h"

namespace console {
namespace {

// Compares the four flag words and the whole control-character array; line speeds are not
// compared.
bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A pseudo-terminal in its ordinary (cooked) settings.
class TerminalModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openPseudoTerminal(pair, false));
        terminal = pair.terminal;
        ASSERT_EQ(::tcgetattr(terminal, &before), 0);
        // Without ECHO at the start, a comparison with before could pass although nothing had been
        // put back.
        ASSERT_TRUE(before.c_lflag & ECHO);
    }
    void TearDown() override { testsupport::closePseudoTerminal(pair); }
    // If tcgetattr fails, the zeroed result cannot equal before, which has ECHO set.
    termios now() const {
        termios settings{};
        ::tcgetattr(terminal, &settings);
        return settings;
    }

    testsupport::PseudoTerminal pair;
    int terminal = -1;
    termios before{};
};

TEST_F(TerminalModeTest, RawTakesBytesRestoreGivesSettingsBack) {
    enterRawMode(terminal);
    const termios raw = now();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR));
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    restoreTerminalMode();
    EXPECT_TRUE(sameSettings(now(), before));
    // rawModeActive is already 0 here, so the call returns before touching the terminal.
    restoreTerminalMode();  // a second restore changes nothing
    EXPECT_TRUE(sameSettings(now(), before));
}

using TerminalModeDeathTest = TerminalModeTest;

TEST_F(TerminalModeDeathTest, SignalRestoresModeRemovesTemporary) {
    const testsupport::ScratchDirectory scratch;
    const std::string path = (scratch.path / "kovrix_temporary").string();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    for (const int signal :
         {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN, SIGRTMAX}) {
        // The handler of the previous pass unlinked the file and the end of the loop made it
        // again; were it missing here, the check after the child would prove nothing.
        ASSERT_EQ(::access(path.c_str(), F_OK), 0);
        // The handler must leave through _exit with 128 + signal, 143 for SIGTERM (15). If raise
        // returns, abort ends the child by a signal, which ExitedWithCode rejects.
        EXPECT_EXIT(
            {
                enterRawMode(terminal);
                if (now().c_lflag & ECHO) std::abort();
                rememberTemporaryFile(path.c_str());
                handleEndingSignals("");
                std::raise(signal);
                std::abort();
            },
            ::testing::ExitedWithCode(128 + signal), "");
        EXPECT_TRUE(sameSettings(now(), before));
        EXPECT_NE(::access(path.c_str(), F_OK), 0) << "signal " << signal;
        ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600));
    }
    // A file forgotten again is left alone.
    EXPECT_EXIT(
        {
            rememberTemporaryFile(path.c_str());
            forgetTemporaryFile();
            handleEndingSignals("");
            std::raise(SIGTERM);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    // The file exists from the last pass of the loop, and the cleared slot made the handler skip
    // its unlink.
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
}

#ifndef SANITIZED_BUILD
void leaveNoCoreDump() {
    rlimit none{};
    ::setrlimit(RLIMIT_CORE, &none);
}

// A fault puts the terminal back and then dies of its own signal, as it would unhandled.
TEST_F(TerminalModeDeathTest, FaultRestoresTerminalTakesDefault) {
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
        // A child that survives the raise exits with 0 and fails KilledBySignal; abort there would
        // look like success in the SIGABRT pass.
        EXPECT_EXIT(
            {
                leaveNoCoreDump();
                enterRawMode(terminal);
                handleEndingSignals("");
                std::raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_TRUE(sameSettings(now(), before)) << "signal " << signal;
    }
}
#endif

bool blocked(int signal) {
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(HoldEndingSignals, OutermostEndFreesOnlyWhatItHeld) {
    sigset_t start;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &start);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);  // as a server blocks them for sigwait

    holdEndingSignals(true);
    // Only raises the depth to 2. Were the set worked out again here, SIGTERM would count as
    // blocked before and stay blocked after the last release.
    holdEndingSignals(true);
    EXPECT_TRUE(blocked(SIGTERM));
    holdEndingSignals(false);
    EXPECT_TRUE(blocked(SIGTERM)) << "the inner hold ended the outer one";
    holdEndingSignals(false);
    EXPECT_FALSE(blocked(SIGTERM));
    EXPECT_FALSE(blocked(SIGTSTP));
    EXPECT_TRUE(blocked(SIGUSR1)) << "a signal blocked before the hold was let through";

    ::pthread_sigmask(SIG_SETMASK, &start, nullptr);
}

}  // namespace
}  // namespace console
