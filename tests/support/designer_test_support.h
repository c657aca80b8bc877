// Helpers for the designer's unit tests: keys typed through a pipe, a guard that turns a
// run that runs out of keys into a failure, and a look at the screen while a box waits.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "designer/designer_state.h"
#include "designer/field_table.h"
#include "tests/support/console_cells.h"
#include "tests/support/key_bytes.h"

namespace designer::test {

using testsupport::ALT_F;
using testsupport::ENTER;
using testsupport::ESC;
using testsupport::LEFT;
using testsupport::repeated;
using testsupport::RIGHT;
using testsupport::rowText;
using testsupport::UP;

// The end of the key input ends the program normally (exit code 0), which would make a test
// that ran out of keys look passed; while a case runs, such an end exits with 1 instead.
inline bool caseRunning = false;
inline void failOnEarlyEnd() {
    if (caseRunning) {
        static const char message[] = "the code under test read more keys than the test typed\n";
        ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
        ::_exit(1);
    }
}

// Keys for the code under test, read byte by byte from a pipe that ends after them.
struct KeyPipe {
    int readEnd = -1;

    // Replaces any keys not yet read by these; reading past them ends the program.
    void type(std::string_view keys) {
        close();
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        readEnd = ends[0];
        const ssize_t written = ::write(ends[1], keys.data(), keys.size());
        ::close(ends[1]);
        ASSERT_EQ(written, static_cast<ssize_t>(keys.size()));
        console::setKeyboardInput(readEnd);
    }
    void close() {
        if (readEnd >= 0) ::close(readEnd);
        readEnd = -1;
    }
};

// Each case starts from the state at program start, with an empty key pipe.
class DesignerTest : public ::testing::Test {
protected:
    KeyPipe keys;

    void SetUp() override {
        static const bool guardInstalled = std::atexit(failOnEarlyEnd) == 0;
        ASSERT_TRUE(guardInstalled);
        console::resetConsole();
        resetState();
        resetFieldTable();
        keys.type("");
        caseRunning = true;
    }
    void TearDown() override {
        caseRunning = false;
        keys.close();
    }
};

inline std::uint8_t& cellByte(int page, int row, int col, int which = 0) {
    return console::console().memory[console::cellOffset(page, row, col) + which];
}

// Gives a page bytes that differ from cell to cell and from page to page.
inline void fillPattern(int page, int seed) {
    for (int i = 0; i < console::PAGE_BYTES; ++i) {
        console::console().memory[static_cast<std::size_t>(page * console::PAGE_BYTES + i)] =
            static_cast<std::uint8_t>((i * 7 + seed * 31 + i / 160) & 0xFF);
    }
}

inline std::array<std::uint8_t, console::PAGE_BYTES> pageBytes(int page) {
    std::array<std::uint8_t, console::PAGE_BYTES> bytes;
    std::memcpy(bytes.data(),
                &console::console().memory[static_cast<std::size_t>(page) * console::PAGE_BYTES],
                bytes.size());
    return bytes;
}

// Number of cells of rows 1 to 25 of a page that do not hold a blank.
inline int nonBlankCells(int page) {
    int count = 0;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            if (cellByte(page, row, col) != ' ') ++count;
        }
    }
    return count;
}

// The console as it stood while the code under test waited for a key that never came.
struct WaitingScreen {
    std::array<std::uint8_t, console::MEMORY_BYTES> memory{};
    std::array<console::CursorPosition, console::PAGE_COUNT> cursors{};
    std::int16_t fieldCount = 0;
    bool taken = false;

    std::uint8_t character(int page, int row, int col) const {
        return memory[static_cast<std::size_t>(console::cellOffset(page, row, col))];
    }
    std::uint8_t attribute(int page, int row, int col) const {
        return memory[static_cast<std::size_t>(console::cellOffset(page, row, col) + 1)];
    }
    std::string text(int page, int row, int first, int last) const {
        std::string result;
        for (int col = first; col <= last; ++col)
            result += static_cast<char>(character(page, row, col));
        return result;
    }
};

inline int waitingScreenFd = -1;

// Sends the console state to the parent and ends the child at once.
inline void sendWaitingScreen() {
    WaitingScreen screen;
    screen.memory = console::console().memory;
    screen.cursors = console::console().cursors;
    screen.fieldCount = state().fieldCount;
    screen.taken = true;
    const char* bytes = reinterpret_cast<const char*>(&screen);
    std::size_t done = 0;
    while (done < sizeof screen) {
        const ssize_t n = ::write(waitingScreenFd, bytes + done, sizeof screen - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
}

// Runs the code in a child process whose keys end after typedKeys: when it reads past them
// the program ends (a normal end, or a failure stop from the line editor), and the child
// hands back the screen as it stood at that moment. Page contents and cursors survive the
// ending; the active and visible pages do not, so they are not handed back.
inline WaitingScreen screenWhileWaiting(const std::function<void()>& code,
                                        std::string_view typedKeys = {}) {
    WaitingScreen screen;
    int result[2];
    if (::pipe(result) != 0) {
        ADD_FAILURE() << "no pipe";
        return screen;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        waitingScreenFd = result[1];
        caseRunning = false;
        int keys[2];
        if (::pipe(keys) != 0) ::_exit(2);
        if (::write(keys[1], typedKeys.data(), typedKeys.size()) !=
            static_cast<ssize_t>(typedKeys.size())) {
            ::_exit(2);
        }
        ::close(keys[1]);
        console::setKeyboardInput(keys[0]);
        std::atexit(sendWaitingScreen);
        console::setFailureObserver([](int) { sendWaitingScreen(); });
        code();
        ::_exit(3);  // the code returned without waiting for a key
    }
    ::close(result[1]);
    char* bytes = reinterpret_cast<char*>(&screen);
    std::size_t done = 0;
    while (done < sizeof screen) {
        const ssize_t n = ::read(result[0], bytes + done, sizeof screen - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(done == sizeof screen && screen.taken)
        << "the code did not wait for a key (child status " << status << ")";
    return screen;
}

}  // namespace designer::test
