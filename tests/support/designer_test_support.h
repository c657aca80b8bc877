// Helpers for the designer's unit tests: keys typed through a pipe, a guard that turns a
// run that runs out of keys into a failure, and a look at the screen while a box waits.
// The end of the program comes back to the test as testsupport::ProgramEnded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
#include "tests/support/key_pipe.h"
#include "tests/support/program_ending.h"

namespace designer::test {

using testsupport::ALT_F;
using testsupport::ENTER;
using testsupport::ESC;
using testsupport::KeyPipe;
using testsupport::LEFT;
using testsupport::repeated;
using testsupport::RIGHT;
using testsupport::rowText;
using testsupport::UP;

using testsupport::ProgramEnded;

struct WaitingScreen;
// The screen screenWhileWaiting is waiting to be handed, or nullptr.
inline WaitingScreen* screenWanted = nullptr;
inline void takeWaitingScreen();

// The end of the key input ends the program (a normal end, or the failure stop "Input past
// end of file" in the designer's key waits), which a test must not take for its own end;
// while a case runs, such an end is a test failure instead. A case that expects the end sets
// caseRunning to false, and the process then exits.
inline bool caseRunning = false;
inline bool endOfCase(int) {
    if (screenWanted) {
        takeWaitingScreen();
        return true;
    }
    if (caseRunning) {
        ADD_FAILURE() << "the code under test read more keys than the test typed";
        return true;
    }
    return false;
}
// A failure stop while screenWhileWaiting runs hands back the screen at that moment.
inline void failureDuringCase(int) {
    if (screenWanted) {
        takeWaitingScreen();
        throw ProgramEnded{console::EXIT_FAILURE_STOP};
    }
}

// The key pipe of the case now running, or nullptr.
inline KeyPipe* caseKeys = nullptr;

// Each case starts from the state at program start, with an empty key pipe.
class DesignerTest : public ::testing::Test {
protected:
    KeyPipe keys;

    void SetUp() override {
        caseKeys = &keys;
        testsupport::catchEndings(endOfCase, failureDuringCase);
        console::resetConsole();
        resetState();
        resetFieldTable();
        keys.type("");
        caseRunning = true;
    }
    void TearDown() override {
        caseRunning = false;
        testsupport::releaseEndings();
        keys.close();
        caseKeys = nullptr;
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

inline void takeWaitingScreen() {
    WaitingScreen& screen = *screenWanted;
    screenWanted = nullptr;
    screen.memory = console::console().memory;
    screen.cursors = console::console().cursors;
    screen.fieldCount = state().fieldCount;
    screen.taken = true;
}

// Runs the code with keys that end after typedKeys: when it reads past them the program
// ends (a normal end, or a failure stop from the line editor), and the screen as it stood at
// that moment is handed back. Page contents and cursors survive the ending; the active and
// visible pages do not, so they are not handed back. Afterwards the console, the designer's
// state and the field table are as before the run, and keys come from the case's key pipe
// again (any it had read ahead are dropped).
inline WaitingScreen screenWhileWaiting(const std::function<void()>& code,
                                        std::string_view typedKeys = {}) {
    const console::ConsoleState consoleBefore = console::console();
    const DesignerState stateBefore = state();
    const FieldTable fieldsBefore = fieldTable();
    WaitingScreen screen;
    KeyPipe keys;
    keys.type(typedKeys);
    screenWanted = &screen;
    try {
        code();
    } catch (const ProgramEnded&) {
    }
    screenWanted = nullptr;
    keys.close();
    if (caseKeys && caseKeys->readEnd >= 0) console::setKeyboardInput(caseKeys->readEnd);
    console::console() = consoleBefore;
    state() = stateBefore;
    fieldTable() = fieldsBefore;
    EXPECT_TRUE(screen.taken) << "the code did not wait for a key";
    return screen;
}

}  // namespace designer::test
