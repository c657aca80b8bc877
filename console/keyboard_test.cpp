#include "console/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/failure_stop.h"
#include "console/text_screen.h"
#include "tests/support/pseudo_terminal.h"

namespace console {
namespace {

// Keys typed on a pseudo-terminal: the keyboard decodes what a terminal sends.
class TerminalKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openPseudoTerminal(pair, true));
        master = pair.master;
        terminal = pair.terminal;
        setKeyboardInput(terminal);
    }
    void TearDown() override { testsupport::closePseudoTerminal(pair); }
    // Types bytes and waits until the terminal side can read them.
    void type(std::string_view bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        pollfd watch{terminal, POLLIN, 0};
        ASSERT_EQ(::poll(&watch, 1, 5000), 1);
    }
    // The next key, waiting for it as waitKey does; counts the waits it took.
    KeyPress nextKey(int& waits) const {
        waits = 0;
        for (;;) {
            KeyPress key = pollKey();
            if (!key.empty() || waits >= 1000) return key;
            waitForInput();
            ++waits;
        }
    }

    testsupport::PseudoTerminal pair;
    int master = -1;
    int terminal = -1;
};

TEST_F(TerminalKeyboardTest, SequencesBecomeKeys) {
    type(
        "\x1b[A\x1b[1;5D\x1b[1;5Aa\x7f\xc3\xa9\x1b"
        "f");
    EXPECT_EQ(pollKey(), std::string("\0\x48", 2));
    EXPECT_EQ(pollKey(), std::string("\0\x73", 2));
    EXPECT_EQ(pollKey(), "a");  // Ctrl+Up before it is taken and dropped
    EXPECT_EQ(pollKey(), "\b");
    EXPECT_EQ(pollKey(), "\x82");
    EXPECT_EQ(pollKey(), std::string("\0\x21", 2));
    EXPECT_EQ(pollKey(), "");
}

// A character code page 437 has no form for (the euro sign) is dropped; only when asked
// for does it ring the bell.
TEST_F(TerminalKeyboardTest, UnmappedCharacterRingsOnlyWhenAsked) {
    for (const bool bell : {false, true}) {
        SCOPED_TRACE(bell ? "bell on" : "bell off");
        resetConsole();
        setBellForUnmappedCharacters(bell);
        type("\xe2\x82\xacx");
        EXPECT_EQ(pollKey(), "x");
        EXPECT_EQ(console().tone.bellsPending, bell ? 1u : 0u);
    }
    setBellForUnmappedCharacters(false);
}

// The first dropped character is kept for whoever asks, once.
TEST_F(TerminalKeyboardTest, UnmappedCharacterIsTakenOnce) {
    takeUnmappedCharacter();
    type("\xe2\x82\xac\xe2\x84\xa2x");  // the euro sign and the trade mark sign, then x
    EXPECT_EQ(pollKey(), "x");
    EXPECT_EQ(takeUnmappedCharacter(), "\xe2\x82\xac");
    EXPECT_EQ(takeUnmappedCharacter(), "");
}

TEST_F(TerminalKeyboardTest, LoneEscIsEscWithoutPollKeyWaiting) {
    type("\x1b");
    EXPECT_EQ(pollKey(), "");  // returns at once while the escape time runs
    int waits = 0;
    EXPECT_EQ(nextKey(waits), "\x1b");
    // waitForInput slept through the escape time instead of returning at once.
    EXPECT_GE(waits, 1);
    EXPECT_LE(waits, 5);
}

TEST_F(TerminalKeyboardTest, SequenceSplitAcrossReadsIsOneKey) {
    type("\x1b[");
    EXPECT_EQ(pollKey(), "");
    type("1;2");
    EXPECT_EQ(pollKey(), "");
    type("C");
    EXPECT_EQ(pollKey(), std::string("\0\x4d", 2));
}

// Keys taken from the front of what was read leave the rest in order, also when more comes
// in while some are still unread.
TEST_F(TerminalKeyboardTest, LongBurstsComeOutInOrder) {
    std::string right;
    std::string left;
    for (int i = 0; i < 600; ++i) right += "\x1b[C", left += "\x1b[D";
    type(right + "\xc3\xa9");
    for (int i = 0; i < 300; ++i) ASSERT_EQ(pollKey(), std::string("\0\x4d", 2)) << i;
    type(left);
    for (int i = 300; i < 600; ++i) ASSERT_EQ(pollKey(), std::string("\0\x4d", 2)) << i;
    EXPECT_EQ(pollKey(), "\x82");
    for (int i = 0; i < 600; ++i) ASSERT_EQ(pollKey(), std::string("\0\x4b", 2)) << i;
    EXPECT_EQ(pollKey(), "");
}

TEST_F(TerminalKeyboardTest, ReadCharsGivesZeroForAnExtendedKey) {
    type("\x1b[Cq");
    EXPECT_EQ(readChars(1), std::string(1, '\0'));
    EXPECT_EQ(readChars(1), "q");
}

TEST_F(TerminalKeyboardTest, TerminalThatGoesAwayEndsLikeAHangUp) {
    // A closed terminal is no end of scripted keys: the run must not look successful.
    // The pair is made inside the child, so closing its master really hangs the terminal up.
    EXPECT_EXIT(
        {
            testsupport::PseudoTerminal own;
            if (!testsupport::openPseudoTerminal(own, false)) std::abort();
            setKeyboardInput(own.terminal);
            if (!pollKey().empty()) std::abort();  // the input is seen to be a terminal
            ::close(own.master);
            readChars(1);
            std::abort();
        },
        ::testing::ExitedWithCode(EXIT_HANGUP), "");
}

TEST(RedirectedKeyboardTest, ZeroAndNextByteAreOneKeyEvenApart) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    setKeyboardInput(pipeFds[0]);
    ASSERT_EQ(::write(pipeFds[1], "\0", 1), 1);
    EXPECT_EQ(pollKey(), "");
    ASSERT_EQ(::write(pipeFds[1], "\x50\x1b", 2), 2);
    EXPECT_EQ(pollKey(), std::string("\0\x50", 2));
    EXPECT_EQ(pollKey(), "\x1b");  // redirected input has no escape sequences
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

// Many reads' worth of keys, extended keys among them across the ends of the reads.
TEST(RedirectedKeyboardTest, ManyKeysComeOutInOrder) {
    std::vector<KeyPress> keys;
    std::string bytes;
    for (int i = 0; bytes.size() < 40000; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        keys.push_back(i % 7 == 3 ? std::string{'\0', letter} : std::string(1, letter));
        bytes += keys.back();
    }
    char path[] = "/tmp/keyboard_test_XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    ::unlink(path);
    ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
    setKeyboardInput(file);
    for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(pollKey(), keys[i]) << i;
    ::close(file);
}

TEST(RedirectedKeyboardTest, EndlessSourceIsTakenAPieceAtATime) {
    // Reading all that a device like /dev/zero holds would never return.
    const int zero = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    setKeyboardInput(zero);
    EXPECT_EQ(pollKey(), std::string("\0\0", 2));
    EXPECT_EQ(pollKey(), std::string("\0\0", 2));
    ::close(zero);
}

TEST(RedirectedKeyboardDeathTest, EndOfInputIsANormalEnd) {
    EXPECT_EXIT(
        {
            int pipeFds[2];
            if (::pipe(pipeFds) != 0) std::abort();
            setKeyboardInput(pipeFds[0]);
            if (::write(pipeFds[1], "k", 1) != 1) std::abort();
            ::close(pipeFds[1]);
            if (readChars(1) != "k") std::abort();
            readChars(1);
            std::abort();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CommandTailTest, ArgumentsBecomeAnUpperCasedTail) {
    const struct {
        std::vector<std::string> arguments;
        std::string tail;
    } cases[] = {
        {{}, ""},
        {{"  my.scr "}, "MY.SCR "},
        {{"menu", "two"}, "MENU TWO"},
        {{"a\xe9z"}, "A\xe9Z"},
        {{"form\rrest"}, "FORM"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("kovrix")};
        for (const std::string& argument : c.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        setCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(commandTail(), c.tail);
        EXPECT_EQ(commandTail(), c.tail);
    }
}

}  // namespace
}  // namespace console
