/*
 * Feeds raw key bytes through a pipe to the command loop and checks where the cursor ends, both in
 * the designer's state and on console page 0. The loop tests first place the cursor in both, then
 * call run, which writes its keys and only afterwards enters the loop, so a key string needs an
 * Esc to end it. The last test calls waitKey directly.
 */
#include "designer/designer_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "tests/support/key_bytes.h"

namespace designer {
namespace {

using testsupport::DEL;
using testsupport::DOWN;
using testsupport::END;
using testsupport::ESC;
using testsupport::extendedKey;
using testsupport::F1;
using testsupport::HOME;
using testsupport::INS;
using testsupport::LEFT;
using testsupport::repeated;
using testsupport::RIGHT;
using testsupport::UP;

// Runs the command loop on keys from a pipe, the cursor starting at (row, col).
class CommandLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::resetConsole();
        resetState();
        ASSERT_EQ(::pipe(pipeFds), 0);
        console::setKeyboardInput(pipeFds[0]);
    }
    void TearDown() override {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
    void startAt(int row, int col) {
        state().cursorRow = static_cast<std::int16_t>(row);
        state().cursorCol = static_cast<std::int16_t>(col);
        console::locate(row, col);
    }
    void run(const std::string& keys) {
        // The write end stays open, so the pipe never reports end of input. The keys must also fit
        // the pipe's buffer, as nothing reads them until the write returns.
        ASSERT_EQ(::write(pipeFds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        commandLoop();
    }
    static void expectCursor(int row, int col) {
        EXPECT_EQ(state().cursorRow, row);
        EXPECT_EQ(state().cursorCol, col);
        const console::CursorPosition& shown = console::console().cursors[0];
        EXPECT_EQ(shown.row, row);
        EXPECT_EQ(shown.col, col);
    }

    int pipeFds[2] = {-1, -1};
};

TEST_F(CommandLoopTest, ArrowsMoveOneCellAndShowTheCursor) {
    startAt(10, 10);
    run(UP + LEFT + LEFT + ESC);
    expectCursor(9, 8);
    EXPECT_TRUE(console::console().cursorVisible);
    // Esc is no extended key, so the scan code of the last Left, 75, is still there when the loop
    // ends.
    EXPECT_EQ(state().lastScanCode, 75);
}

TEST_F(CommandLoopTest, MovesAtTheEdgesAreRefusedAndCallNothing) {
    const struct {
        int row, col;
        std::string key;
    } edges[] = {{1, 5, UP}, {5, 1, LEFT}, {24, 5, DOWN}, {5, 80, RIGHT}};
    for (const auto& edge : edges) {
        // No keyboard input is set after this reset, so the loop relies on the pipe from SetUp
        // staying attached.
        console::resetConsole();
        startAt(edge.row, edge.col);
        run(edge.key + ESC);
        expectCursor(edge.row, edge.col);
        // No locate with cursorVisible 1 was made.
        EXPECT_FALSE(console::console().cursorVisible);
    }
}

TEST_F(CommandLoopTest, HeldKeyStopsAtTheBoundWithoutWrapping) {
    startAt(1, 1);
    // 79 of the 100 presses take the cursor from column 1 to 80; the other 21 are refused.
    run(repeated(RIGHT, 100) + ESC);
    expectCursor(1, 80);
    run(repeated(DOWN, 30) + ESC);
    expectCursor(24, 80);  // row 25 is never reached
}

TEST_F(CommandLoopTest, HomeAndEndGoToTheCornersOfTheTextWindow) {
    startAt(1, 1);
    run(END + ESC);
    expectCursor(24, 80);
    EXPECT_FALSE(console::console().cursorVisible);  // locate without the visibility argument
    run(HOME + ESC);
    expectCursor(1, 1);
    run(HOME + ESC);
    expectCursor(1, 1);
}

TEST_F(CommandLoopTest, OtherKeysDoNothing) {
    startAt(5, 5);
    const std::string others = "\rAz9\t\b " + F1 +                      // characters, F1
                               extendedKey(0x49) + extendedKey(0x51) +  // PgUp, PgDn
                               INS + DEL +                              // Ins, Del
                               extendedKey(0x1e) +                      // Alt+A
                               extendedKey(0x1b);                       // scan code 27 is no Esc
    run(others + ESC);
    expectCursor(5, 5);
    EXPECT_FALSE(console::console().cursorVisible);
    EXPECT_EQ(state().lastScanCode, 27);
    EXPECT_EQ(state().keyText, ESC);
}

TEST_F(CommandLoopTest, EscEndsTheLoopAndLeavesLaterKeysUnread) {
    startAt(3, 3);
    run(ESC + RIGHT);
    expectCursor(3, 3);
    // The unread Right is still one whole key press of two bytes.
    EXPECT_EQ(console::pollKey(), RIGHT);
}

TEST_F(CommandLoopTest, WaitKeyReturnsTheNextKeyPress) {
    // The length is given because the first byte is zero: the three bytes make two key presses,
    // Home as 0 and 47h, then q.
    ASSERT_EQ(::write(pipeFds[1], "\0\x47q", 3), 3);
    std::string keyText = "old";
    waitKey(keyText);
    EXPECT_EQ(keyText, HOME);
    waitKey(keyText);
    EXPECT_EQ(keyText, "q");
}

}  // namespace
}  // namespace designer
