/*
 * Drives the screen operations and then compares cursors, settings and raw display bytes in the
 * shared console state. The fixture resets that state before each test, since one object serves
 * the whole process. A refusal ends the process, so refused calls run in a child process, from
 * which only the exit code and the text on standard error come back. Some tests set memory or
 * flags directly to reach states that the operations under test do not produce themselves.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/failure_stop.h"
#include "tests/support/console_cells.h"

namespace console {
namespace {

using testsupport::rowText;

class TextScreenTest : public ::testing::Test {
protected:
    void SetUp() override { resetConsole(); }

    static CursorPosition cursor() { return console().cursors[console().activePage]; }
    // which selects the half of the cell: 0 is the character, 1 the attribute. It returns the
    // stored byte, so an unwritten cell gives 0 where charAt would give a blank.
    static std::uint8_t byteAt(int page, int row, int col, int which = 0) {
        return console().memory[cellOffset(page, row, col) + which];
    }
};

using TextScreenDeathTest = TextScreenTest;

// A pattern matched against the child's standard error; module and address vary, so only their
// form is fixed.
constexpr const char* REFUSED =
    "Illegal function call in module .* at address [0-9A-F]{4}:[0-9A-F]{4}";

// The last cell is at 24 * 160 + 79 * 2 = 3998, so its attribute at 3999 is the last shown byte of
// page 0. Colour 14 on 1 gives 16 + 14 = 0x1E.
TEST_F(TextScreenTest, CellLayoutIsCharThenAttributeRowByRow) {
    EXPECT_EQ(cellOffset(0, 1, 1), 0);
    EXPECT_EQ(cellOffset(0, 1, 80), 158);
    EXPECT_EQ(cellOffset(0, 2, 1), 160);
    EXPECT_EQ(cellOffset(0, 25, 80), 3998);
    EXPECT_EQ(cellOffset(3, 1, 1), 3 * 4096);

    setColors(14, 1);
    locate(25, 80);
    write("Z");
    EXPECT_EQ(console().memory[3998], 'Z');
    EXPECT_EQ(console().memory[3999], 0x1E);
}

TEST_F(TextScreenTest, StartStateMatchesProgramStart) {
    const ConsoleState& s = console();
    EXPECT_EQ(s.activePage, 0);
    EXPECT_EQ(s.visiblePage, 0);
    EXPECT_EQ(s.attribute, 0x07);
    EXPECT_FALSE(s.cursorVisible);
    EXPECT_EQ(s.startLine, 7);
    EXPECT_EQ(s.stopLine, 7);
    EXPECT_FALSE(s.functionKeyLine);
}

// The cases cover each part of the attribute: 15 on 12 loses the background's bit 3 and gives
// 0x4F, 16 on 0 leaves only the blink bit, and 31 on 15 sets every bit: 112 + 15 + 128 = 255. 0 on
// 8 becomes plain 0.
TEST_F(TextScreenTest, AttributeRuleExamples) {
    struct Case {
        int foreground;
        int background;
        int attribute;
    };
    for (const Case& c :
         {Case{7, 1, 0x17}, Case{7, 4, 0x47}, Case{14, 1, 0x1E}, Case{15, 12, 0x4F},
          Case{20, 0, 0x84}, Case{16, 0, 0x80}, Case{31, 15, 0xFF}, Case{0, 8, 0x00}}) {
        setColors(c.foreground, c.background);
        EXPECT_EQ(console().attribute, c.attribute) << c.foreground << " on " << c.background;
    }
    // A left-out argument keeps its value.
    setColors(7, 1);
    // Background 1 is carried over from the call before, and the next call in turn keeps
    // foreground 14.
    setColors(14);
    EXPECT_EQ(console().attribute, 0x1E);
    setColors(std::nullopt, 4);
    EXPECT_EQ(console().attribute, 0x4E);
}

// Each cell keeps the attribute it was written with, so A still has the start value 0x07.
TEST_F(TextScreenTest, SetColorsChangesNothingAlreadyOnScreen) {
    write("A");
    setColors(15, 4);
    EXPECT_EQ(byteAt(0, 1, 1, 1), 0x07);
}

TEST_F(TextScreenTest, WriteStoresAndAdvances) {
    setColors(15, 12);
    locate(3, 5);
    write("Hello");
    EXPECT_EQ(rowText(0, 3, 5, 9), "Hello");
    EXPECT_EQ(byteAt(0, 3, 5, 1), 0x4F);
    EXPECT_EQ(cursor().row, 3);
    EXPECT_EQ(cursor().col, 10);
}

// The 80 bytes include 0, 7, 10 and 13, which must land in cells without ending the text or moving
// the cursor. They fill row 2 exactly, so the cursor stays there at column 81.
TEST_F(TextScreenTest, EveryByteIsStoredAsAGlyphNotAControl) {
    std::string all;
    for (int b = 0; b < 80; ++b) all += static_cast<char>(b);
    locate(2, 1);
    write(all);
    for (int b = 0; b < 80; ++b) EXPECT_EQ(byteAt(0, 2, b + 1), b);
    EXPECT_EQ(cursor().row, 2);
    EXPECT_EQ(cursor().col, 81);
}

// From column 75 only 6 cells are left for 10 characters, so the text moves down whole and column
// 75 keeps its reset value 0. From column 71 exactly 10 are left, so it stays and leaves a wrap
// pending.
TEST_F(TextScreenTest, FitTestMovesTextThatDoesNotFitToNextRow) {
    locate(3, 75);
    write("0123456789");
    EXPECT_EQ(rowText(0, 4, 1, 10), "0123456789");
    EXPECT_EQ(byteAt(0, 3, 75), 0);
    EXPECT_EQ(cursor().row, 4);
    EXPECT_EQ(cursor().col, 11);

    locate(3, 71);
    write("abcdefghij");
    EXPECT_EQ(rowText(0, 3, 71, 80), "abcdefghij");
    EXPECT_EQ(cursor().row, 3);
    EXPECT_EQ(cursor().col, 81);
}

// Column 1 is exempt from the fit test; otherwise 100 characters would skip row 5 and leave it
// empty. The loop writes 80 cells, ends the line and writes the other 20.
TEST_F(TextScreenTest, TextLongerThanARowWrapsWithoutFitLineEnd) {
    locate(5, 1);
    write(std::string(100, 'x'));
    EXPECT_EQ(rowText(0, 5), std::string(80, 'x'));
    EXPECT_EQ(rowText(0, 6, 1, 20), std::string(20, 'x'));
    EXPECT_EQ(cursor().row, 6);
    EXPECT_EQ(cursor().col, 21);
}

TEST_F(TextScreenTest, PendingWrapAtRow25ScrollsTextWindowOnly) {
    for (int row = 1; row <= 25; ++row) {
        locate(row, 1);
        // Rows get the letters A to Y, so row 24 holds X and row 25 holds Y, and every row can be
        // recognised after the scroll.
        write(std::string(1, static_cast<char>('A' + row - 1)));
    }
    locate(25, 80);
    write("X");
    EXPECT_EQ(cursor().row, 25);
    EXPECT_EQ(cursor().col, 81);
    EXPECT_EQ(byteAt(0, 1, 1), 'A');  // nothing scrolled yet
    // The pending wrap is carried out now: lineEnd goes from row 25 to 24 and scrolls, then Y is
    // stored at row 24, column 1.
    write("Y");
    EXPECT_EQ(byteAt(0, 24, 1), 'Y');
    EXPECT_EQ(byteAt(0, 1, 1), 'B');   // old row 1 lost
    EXPECT_EQ(byteAt(0, 23, 1), 'X');  // old row 24 moved up
    EXPECT_EQ(byteAt(0, 25, 1), 'Y');  // row 25 unchanged ('Y' was its letter)
    EXPECT_EQ(byteAt(0, 25, 80), 'X');
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cursor().col, 2);
}

// The line end on row 24 scrolls at once, so the text just written is found on row 23 and the
// cursor stays on the emptied row. Row 1 now holds the old row 2, which is why "top" is gone.
TEST_F(TextScreenTest, WriteLineAtRow24ScrollsAndStaysOnRow24) {
    setColors(7, 1);
    locate(1, 1);
    write("top");
    locate(25, 1);
    write("bottom");
    locate(24, 1);
    writeLine("last");
    EXPECT_EQ(rowText(0, 23, 1, 4), "last");
    EXPECT_EQ(rowText(0, 24), std::string(80, ' '));
    EXPECT_EQ(byteAt(0, 24, 1, 1), 0x17);  // the new row takes the current attribute
    EXPECT_EQ(rowText(0, 25, 1, 6), "bottom");
    EXPECT_NE(rowText(0, 1, 1, 3), "top");
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cursor().col, 1);
}

// Ending a line on row 25 scrolls the rows above it, though its own text stays: "row24" moves to
// row 23 and "row25" does not move.
TEST_F(TextScreenTest, LineEndOnRow25GoesToRow24AndScrolls) {
    locate(24, 1);
    write("row24");
    locate(25, 1);
    writeLine("row25");
    EXPECT_EQ(rowText(0, 23, 1, 5), "row24");
    EXPECT_EQ(rowText(0, 25, 1, 5), "row25");
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cursor().col, 1);
}

// Writing Q in column 80 leaves the wrap pending, and an empty text must not carry it out.
TEST_F(TextScreenTest, EmptyWriteDoesNothingEvenWithWrapPending) {
    locate(5, 80);
    write("Q");
    write("");
    EXPECT_EQ(cursor().row, 5);
    EXPECT_EQ(cursor().col, 81);
}

// The bytes are put in memory directly to pair a zero character with an attribute above 127; only
// the character is translated on reading.
TEST_F(TextScreenTest, CharAtReadsZeroAsBlankAttrAtUnchanged) {
    console().memory[cellOffset(0, 2, 3)] = 0;
    console().memory[cellOffset(0, 2, 3) + 1] = 0x8F;
    EXPECT_EQ(charAt(2, 3), 32);
    EXPECT_EQ(attrAt(2, 3), 0x8F);
    locate(1, 1);
    EXPECT_EQ(charAt(25, 80), 32);
    EXPECT_EQ(cursor().row, 1);  // reading moves nothing
}

TEST_F(TextScreenTest, ClearBlanksRows1To25LeavesHiddenBytes) {
    // 25 rows of 160 bytes end at 4000, so 4000 and 4095 are the first and last of the page's 96
    // bytes that no cell uses.
    console().memory[4000] = 0xAB;
    console().memory[4095] = 0xCD;
    setColors(7, 1);
    locate(9, 9);
    clear();
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(byteAt(0, row, col), 0x20);
            ASSERT_EQ(byteAt(0, row, col, 1), 0x17);
        }
    }
    EXPECT_EQ(console().memory[4000], 0xAB);
    EXPECT_EQ(console().memory[4095], 0xCD);
    EXPECT_EQ(cursor().row, 1);
    EXPECT_EQ(cursor().col, 1);
}

TEST_F(TextScreenTest, ClearWithFunctionKeyLineDrawsTheLabels) {
    // Set directly, as no operation in the header turns this flag on.
    console().functionKeyLine = true;
    clear();
    EXPECT_EQ(rowText(0, 25),
              "1       2       3       4       5       6       7       8       9       10      ");
    EXPECT_EQ(rowText(0, 24), std::string(80, ' '));
}

TEST_F(TextScreenTest, CopyPageCopiesAll4096Bytes) {
    // Multiplying by 7 makes neighbouring bytes differ and repeats only after 256, so a copy
    // shifted by a few bytes would show.
    for (int i = 0; i < PAGE_BYTES; ++i) console().memory[i] = static_cast<std::uint8_t>(i * 7);
    copyPage(0, 2);
    for (int i = 0; i < PAGE_BYTES; ++i) {
        ASSERT_EQ(console().memory[2 * PAGE_BYTES + i], static_cast<std::uint8_t>(i * 7));
    }
    EXPECT_EQ(console().memory[PAGE_BYTES], 0);  // page 1 untouched
    copyPage(1, 1);                              // does nothing
    EXPECT_EQ(console().memory[PAGE_BYTES], 0);
}

// The copy carries cells but no cursor, and page 2 is made active while page 0 stays visible.
// Moving and writing there must leave page 0's cursor at row 7, column 12, as the return to page 0
// shows.
TEST_F(TextScreenTest, EachPageOwnCursorWritesGoToActivePage) {
    locate(7, 12);
    copyPage(0, 2);
    setPages(0, 2, 0);
    EXPECT_EQ(console().visiblePage, 0);
    locate(3, 3);
    write("box");
    EXPECT_EQ(byteAt(0, 3, 3), 0);  // page 0 untouched
    EXPECT_EQ(byteAt(2, 3, 3), 'b');
    setPages(0, 0, 0);
    EXPECT_EQ(cursor().row, 7);
    EXPECT_EQ(cursor().col, 12);
}

// Column 81 is stored in the page's own cursor, so switching away and back neither carries out the
// wrap nor drops it.
TEST_F(TextScreenTest, PendingWrapKeptWithItsPageAcrossSwitches) {
    locate(4, 80);
    write("W");
    setPages(0, 1, 1);
    setPages(0, 0, 0);
    EXPECT_EQ(cursor().col, 81);
}

// An active page given alone takes the visible page with it, but not the other way round: choosing
// visible page 1 leaves page 3 active.
TEST_F(TextScreenTest, SetPagesActiveAloneMakesItVisibleToo) {
    setPages(0, 3);
    EXPECT_EQ(console().activePage, 3);
    EXPECT_EQ(console().visiblePage, 3);
    setPages(std::nullopt, std::nullopt, 1);
    EXPECT_EQ(console().activePage, 3);
    EXPECT_EQ(console().visiblePage, 1);
    setPages(0);  // the mode alone: no change
    EXPECT_EQ(console().activePage, 3);
}

TEST_F(TextScreenTest, LocateSetsVisibilityAndShape) {
    locate(10, 1, 1, 6, 7);
    EXPECT_TRUE(console().cursorVisible);
    EXPECT_EQ(console().startLine, 6);
    EXPECT_EQ(console().stopLine, 7);
    // With no stop line given, the start line serves as both, replacing the earlier 7.
    locate(std::nullopt, std::nullopt, std::nullopt, 3);
    EXPECT_EQ(console().startLine, 3);
    EXPECT_EQ(console().stopLine, 3);
    locate(2, 2, 0);
    EXPECT_FALSE(console().cursorVisible);
    EXPECT_EQ(cursor().row, 2);
}

TEST_F(TextScreenTest, LocateRow25AllowedWithoutFunctionKeyLine) {
    locate(25, 1);
    EXPECT_EQ(cursor().row, 25);
}

TEST_F(TextScreenTest, ToneKeepsItsTimingAndReturnsAtOnce) {
    const auto before = std::chrono::steady_clock::now();
    tone(200, 2);
    const ToneState& t = console().tone;
    EXPECT_EQ(t.frequency, 200);
    EXPECT_EQ(t.bellsPending, 1u);
    const double seconds = std::chrono::duration<double>(t.endsAt - before).count();
    // Two ticks are 2 / 18.2, about 0.11 seconds; the margin covers the time between reading the
    // clock and the call.
    EXPECT_NEAR(seconds, 2 / 18.2, 0.02);
    tone(0, 0);  // duration 0 silences at once
    EXPECT_LE(console().tone.endsAt, std::chrono::steady_clock::now());
    tone(0, 2);  // silence: no bell
    EXPECT_EQ(console().tone.bellsPending, 1u);
}

// The second tone's end is counted from after the first has ended, so the ends lie about one tick
// apart; without the wait they would nearly coincide. Asking for 0.9 of a tick leaves room for
// timing error.
TEST_F(TextScreenTest, SecondToneWaitsForTheFirstToEnd) {
    tone(200, 1);
    const auto firstEnds = console().tone.endsAt;
    tone(300, 1);
    EXPECT_GE(console().tone.endsAt - firstEnds,
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(0.9 / 18.2)));
}

// Each refused call, as a table: the call and a name for it.
struct RefusedCall {
    const char* name;
    // A plain function pointer, so the table's lambdas can capture nothing and must spell out
    // their arguments.
    void (*call)();
};

// Values such as -1 and 300 fail the common 0 to 255 check; others, such as column 81 or page 4,
// pass it and fail the operation's own limit. Column 81 is a state that write can leave, not a
// place that locate accepts.
const RefusedCall REFUSED_CALLS[] = {
    {"locate(0,1)", [] { locate(0, 1); }},
    {"locate(24,81)", [] { locate(24, 81); }},
    {"locate(26,1)", [] { locate(26, 1); }},
    {"locate(-1,1)", [] { locate(-1, 1); }},
    {"locate(300,1)", [] { locate(300, 1); }},
    {"locate visible 2", [] { locate(1, 1, 2); }},
    {"locate shape 32", [] { locate(1, 1, 1, 32, 7); }},
    {"locate stop without start", [] { locate(1, 1, 1, std::nullopt, 7); }},
    {"setColors()", [] { setColors(); }},
    {"setColors(7,16)", [] { setColors(7, 16); }},
    {"setColors(32,0)", [] { setColors(32, 0); }},
    {"setColors(-1)", [] { setColors(-1); }},
    {"charAt(0,1)", [] { charAt(0, 1); }},
    {"charAt(1,81)", [] { charAt(1, 81); }},
    {"attrAt(26,1)", [] { attrAt(26, 1); }},
    {"copyPage(0,4)", [] { copyPage(0, 4); }},
    {"copyPage(-1,0)", [] { copyPage(-1, 0); }},
    {"setPages()", [] { setPages(); }},
    {"setPages(1)", [] { setPages(1); }},
    {"setPages(0,4)", [] { setPages(0, 4); }},
    {"setPages(0,0,7)", [] { setPages(0, 0, 7); }},
    {"tone(30,2)", [] { tone(30, 2); }},
    {"tone(32768,2)", [] { tone(32768, 2); }},
    {"tone(200,-1)", [] { tone(200, -1); }},
    {"tone(200,65536)", [] { tone(200, 65536); }},
};

TEST_F(TextScreenDeathTest, EveryOutOfRangeValueIsRefused) {
    // In this style the child starts the test program afresh and runs this test up to the call, so
    // the loop must take the same path each time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const RefusedCall& c : REFUSED_CALLS) {
        EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(EXIT_FAILURE_STOP), REFUSED) << c.name;
    }
}

// The same call succeeds while the flag is off; with it on, the last row allowed is 24.
TEST_F(TextScreenDeathTest, LocateRow25RefusedByFunctionKeyLine) {
    console().functionKeyLine = true;
    EXPECT_EXIT(locate(25, 1), ::testing::ExitedWithCode(EXIT_FAILURE_STOP), REFUSED);
}

TEST_F(TextScreenTest, VisibilityAndShapeApplyWhenPlaceRefused) {
    // Run in a child: the refusal ends the process; the child reports what it saw.
    EXPECT_EXIT(
        {
            setFailureObserver([](int) {
                const ConsoleState& s = console();
                std::fprintf(stderr, "visible=%d shape=%d,%d\n", s.cursorVisible ? 1 : 0,
                             s.startLine, s.stopLine);
            });
            locate(0, 1, 1, 2, 5);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE_STOP), "visible=1 shape=2,5");
}

// Page 1 is valid and only the visible page 9 is not, so the output 2,2 shows that nothing is
// stored until both have been checked. Starting from 2,2 also tells kept pages from the reset
// value 0.
TEST_F(TextScreenTest, RefusedPageLeavesPagesAsTheyWere) {
    EXPECT_EXIT(
        {
            setPages(0, 2, 2);
            setFailureObserver([](int) {
                std::fprintf(stderr, "pages=%d,%d\n", console().activePage, console().visiblePage);
            });
            setPages(0, 1, 9);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE_STOP), "pages=2,2");
}

}  // namespace
}  // namespace console
