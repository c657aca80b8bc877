/*
 * Tests line input from key bytes to returned text, screen cells, cursor and bell count. Most
 * tests queue a whole key script in a pipe, let readLine or readItem consume it, and then inspect
 * the console state that the call left behind. Tests of insert mode and cursor shape call the
 * editor functions directly, because a finished line no longer shows those. The console state is
 * global, so it is reset before each test, and again inside the loops whose cases must start from
 * the same screen and counters.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/text_screen.h"
#include "tests/support/console_cells.h"
#include "tests/support/key_bytes.h"
#include "tests/support/key_pipe.h"

namespace console {
namespace {

using testsupport::rowText;

using testsupport::ALT_F;
using testsupport::BACKSPACE;
using testsupport::ctrl;
using testsupport::CTRL_END;
using testsupport::CTRL_HOME;
using testsupport::CTRL_LEFT;
using testsupport::CTRL_RIGHT;
using testsupport::DEL;
using testsupport::END;
using testsupport::ENTER;
using testsupport::ESC;
using testsupport::F1;
using testsupport::F12;
using testsupport::HOME;
using testsupport::INS;
using testsupport::LEFT;
using testsupport::RIGHT;
using testsupport::TAB;
using testsupport::UP;

class LineInputTest : public ::testing::Test {
protected:
    testsupport::KeyPipe keys;

    void SetUp() override { resetConsole(); }
    void TearDown() override {
        // The keyboard goes back to standard input before the pipe closes, so it is not left
        // reading from a closed descriptor.
        setKeyboardInput(STDIN_FILENO);
        keys.close();
    }

    // The keys are all queued before reading starts, so one thread is enough. The script must
    // contain its own Enter, as none is added here.
    std::string typeLine(std::string_view typed, std::string_view prompt = "",
                         bool lineEndAfter = false) {
        keys.type(typed);
        return readLine(prompt, lineEndAfter);
    }

    static CursorPosition cursor() { return console().cursors[console().activePage]; }
    // A cell is two bytes, character then attribute, hence the + 1. The page is fixed at 0.
    static int attributeAt(int row, int col) {
        return console().memory[cellOffset(0, row, col) + 1];
    }
    // Writes the character bytes only, so attributes keep their values from the reset. Tests use
    // this to tell a cell that was drawn from one that was not.
    static void fillScreen(char character) {
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            for (int col = 1; col <= SCREEN_COLS; ++col) {
                console().memory[cellOffset(0, row, col)] = static_cast<std::uint8_t>(character);
            }
        }
    }
};

using LineInputDeathTest = LineInputTest;

// One key script with the line it must return.
struct EditCase {
    const char* name;
    std::string keys;  // Enter is added at the end
    std::string text;
    int cursorCol;  // where Enter leaves the cursor: the edit position, input from column 1
};

// Each case checks text and final edit position together, since a wrong position can hide behind
// the right text. In "a1_b2", Ctrl+Right goes from 0 past "a1" to 2 and past the underscore to 3;
// the inserted star makes the position 4, which is column 5.
TEST_F(LineInputTest, KeyScriptsGiveTheirText) {
    const std::vector<EditCase> cases = {
        {"plain typing", "ABC", "ABC", 4},
        {"overwrite after Home", "ABC" + HOME + "X", "XBC", 2},
        {"insert after Home", "ABC" + HOME + INS + "X", "XABC", 2},
        {"Home keeps insert mode", "ABC" + INS + HOME + "X", "XABC", 2},
        {"Ctrl-R toggles like Ins", "ABC" + HOME + ctrl('R') + "XY", "XYABC", 3},
        {"Ins twice is overwrite", "ABC" + HOME + INS + INS + "X", "XBC", 2},
        {"Right at the end types a blank", "AB" + RIGHT, "AB ", 4},
        {"Right inside moves", "ABC" + HOME + RIGHT + RIGHT + "X", "ABX", 4},
        {"Ctrl-\\ moves right", "ABC" + HOME + ctrl('\\') + "X", "AXC", 3},
        {"Left then overwrite", "ABC" + LEFT + "X", "ABX", 4},
        {"Ctrl-] moves left", "ABC" + ctrl(']') + ctrl(']') + "X", "AXC", 3},
        {"Left stops at the start", "AB" + HOME + LEFT + LEFT + "X", "XB", 2},
        {"End after Home", "ABC" + HOME + END + "D", "ABCD", 5},
        {"Ctrl-K and Ctrl-N", "ABC" + ctrl('K') + "X" + ctrl('N') + "D", "XBCD", 5},
        {"Backspace at the end", "ABC" + BACKSPACE, "AB", 3},
        {"Backspace inside", "ABC" + LEFT + BACKSPACE, "AC", 2},
        {"Backspace at position 0 removes the first byte", "AB" + HOME + BACKSPACE, "B", 1},
        {"Backspace on empty text", BACKSPACE + BACKSPACE, "", 1},
        {"Del at the edit position", "ABC" + HOME + DEL, "BC", 1},
        {"Del at the end does nothing", "ABC" + DEL, "ABC", 4},
        {"Ctrl+End cuts to the end", "ABCDEF" + HOME + RIGHT + RIGHT + CTRL_END, "AB", 3},
        {"Ctrl-E cuts to the end", "ABCDEF" + LEFT + LEFT + ctrl('E'), "ABCD", 5},
        {"Esc empties the text", "ABC" + ESC, "", 1},
        {"Esc then typing", "ABC" + ESC + "X", "X", 2},
        {"Ctrl-U empties the text", "ABC" + ctrl('U') + "Y", "Y", 2},
        {"Tab from 0", TAB + "X", "        X", 10},
        {"Tab to the next stop", "ABC" + TAB + "X", "ABC     X", 10},
        {"Tab on a stop", "ABCDEFGH" + TAB + "X", "ABCDEFGH        X", 18},
        {"Tab overwrites", "ABCDEFGHIJ" + HOME + RIGHT + TAB, "A       IJ", 9},
        {"Tab inserts", "AB" + HOME + INS + TAB, "        AB", 9},
        {"Ctrl+Left to the word before", "ONE TWO-THREE" + CTRL_LEFT + CTRL_LEFT + INS + "*",
         "ONE *TWO-THREE", 6},
        {"Ctrl+Left from inside a word", "HELLO" + LEFT + LEFT + CTRL_LEFT + "X", "XELLO", 2},
        {"Ctrl-B at the start stays", "AB" + HOME + ctrl('B') + "X", "XB", 2},
        {"Ctrl+Right to the next word", "ONE, TWO" + HOME + CTRL_RIGHT + INS + "*", "ONE, *TWO", 7},
        {"Ctrl-F past the last word", "ONE TWO" + HOME + ctrl('F') + ctrl('F') + "X", "ONE TWOX",
         9},
        {"words are letters and digits", "a1_b2" + HOME + CTRL_RIGHT + INS + "*", "a1_*b2", 5},
        {"control codes are stored", ctrl('A') + ctrl('Z') + "\x80\xff",
         std::string("\x01\x1a\x80\xff"), 5},
        {"line feed is ignored", "A\nB", "AB", 3},
        {"line feed ends insert mode", "AB" + HOME + INS + "\n" + "X", "XB", 2},
        {"function keys are ignored", "A" + F1 + F12 + "B", "AB", 3},
        {"bell keys change nothing", "AB" + UP + CTRL_HOME + ALT_F + ctrl('G') + ctrl('L') + "C",
         "ABC", 4},
        {"Enter ends wherever the position is", "ABC" + HOME, "ABC", 1},
    };
    for (const EditCase& c : cases) {
        // A case may leave the cursor elsewhere or bells pending, so each one starts from a fresh
        // console.
        resetConsole();
        // Input from column 1 with no prompt makes the expected column simply the edit position
        // plus one.
        locate(1, 1);
        EXPECT_EQ(typeLine(c.keys + ENTER), c.text) << c.name;
        // The texts are far shorter than 80 bytes, so the cursor must still be on the first row.
        EXPECT_EQ(cursor().row, 1) << c.name;
        EXPECT_EQ(cursor().col, c.cursorCol) << c.name;
    }
}

// Separates keys that are ignored silently from keys that are refused with a bell. In the first
// case Right is pressed at position 0 and Tab has room, so neither is refused.
TEST_F(LineInputTest, BellSoundsForRefusedKeysOnly) {
    struct Case {
        const char* name;
        std::string keys;
        unsigned bells;
    };
    const std::vector<Case> cases = {
        {"ordinary typing", "AB" + HOME + RIGHT + DEL + TAB, 0},
        {"ignored keys", F1 + F12 + "\n" + ctrl('T') + ctrl('T'), 0},
        {"one bell key each",
         UP + CTRL_HOME + ALT_F + ctrl('G') + ctrl('L') + testsupport::extendedKey(3), 6},
    };
    for (const Case& c : cases) {
        resetConsole();
        typeLine(c.keys + ENTER);
        EXPECT_EQ(console().tone.bellsPending, c.bells) << c.name;
    }
}

// Covers both sides of the limit. At position 247 Tab needs one blank and gives 248 bytes, which
// fits. In a full line, inserting is refused, but overwriting a byte or eight bytes at the start
// keeps the length at 255 and rings nothing.
TEST_F(LineInputTest, TextStopsAt255BytesWithTheBell) {
    const std::string full(MAX_LINE_LENGTH, 'a');
    struct Case {
        const char* name;
        std::string keys;
        std::string text;
        unsigned bells;
    };
    const std::vector<Case> cases = {
        {"256th character", full + "b", full, 1},
        {"Right at the end", full + RIGHT, full, 1},
        {"Tab past the limit", std::string(250, 'a') + TAB, std::string(250, 'a'), 1},
        {"Tab up to the last stop", std::string(247, 'a') + TAB, std::string(247, 'a') + " ", 0},
        {"insert into a full text", full + HOME + INS + "b", full, 1},
        {"overwrite inside a full text", full + HOME + "b", "b" + full.substr(1), 0},
        {"Tab overwriting inside a full text", full + HOME + TAB, "        " + full.substr(8), 0},
    };
    for (const Case& c : cases) {
        resetConsole();
        EXPECT_EQ(typeLine(c.keys + ENTER), c.text) << c.name;
        EXPECT_EQ(console().tone.bellsPending, c.bells) << c.name;
    }
}

// Right normally ends insert mode. Here the blank it would type does not fit, so applyKey returns
// before the mode is touched. The editor is driven directly because readLine does not expose the
// mode.
TEST_F(LineInputTest, RefusedRightAtTheLimitKeepsInsertMode) {
    LineEditor editor;
    startEditing(editor);
    applyKey(editor, INS);
    for (int i = 0; i < MAX_LINE_LENGTH; ++i) applyKey(editor, "a");
    applyKey(editor, RIGHT);
    EXPECT_TRUE(editor.insertMode);
    EXPECT_EQ(editor.text.size(), std::size_t{MAX_LINE_LENGTH});
}

// Each key is applied to the same state, four bytes with the edit position at 2, so the movement
// and deletion keys have something to act on from either side.
TEST_F(LineInputTest, InsertModeEndsOnlyOnItsKeys) {
    struct Case {
        const char* name;
        std::string key;
        bool stillInsert;
    };
    const std::vector<Case> cases = {
        {"Enter", ENTER, false},
        {"Esc", ESC, false},
        {"Ctrl-U", ctrl('U'), false},
        {"Left", LEFT, false},
        {"Right", RIGHT, false},
        {"Home", HOME, true},
        {"End", END, false},
        {"Ctrl+Left", CTRL_LEFT, false},
        {"Ctrl+Right", CTRL_RIGHT, false},
        {"Ctrl+End", CTRL_END, false},
        {"Ctrl-B", ctrl('B'), false},
        {"Ctrl-F", ctrl('F'), false},
        {"Ctrl-E", ctrl('E'), false},
        {"Ctrl-K", ctrl('K'), true},
        {"Ctrl-N", ctrl('N'), false},
        {"Ctrl-J", ctrl('J'), false},
        {"Ctrl-\\", ctrl('\\'), false},
        {"Ctrl-]", ctrl(']'), false},
        {"Backspace", BACKSPACE, true},
        {"Del", DEL, true},
        {"Tab", TAB, true},
        {"Ctrl-T", ctrl('T'), true},
        {"a character", "x", true},
        {"a bell key", UP, true},
        {"a function key", F1, true},
    };
    for (const Case& c : cases) {
        resetConsole();
        LineEditor editor;
        startEditing(editor);
        // INS comes last because Left would end the mode again.
        for (const std::string& key : {std::string("ABCD"), LEFT, LEFT, INS}) {
            // applyKey takes one key per call, so the string is cut up here: a 0 byte and its scan
            // code go together, any other byte goes alone. "ABCD" thus becomes four calls.
            for (std::size_t i = 0; i < key.size(); i += key[i] == '\0' ? 2 : 1) {
                applyKey(editor, std::string_view(key).substr(i, key[i] == '\0' ? 2 : 1));
            }
        }
        // Without this check, the cases that expect the mode to end would pass even if it had
        // never been on.
        ASSERT_TRUE(editor.insertMode);
        applyKey(editor, c.key);
        EXPECT_EQ(editor.insertMode, c.stillInsert) << c.name;
    }
}

TEST_F(LineInputTest, EditorCursorShapeFollowsTheMode) {
    locate(std::nullopt, std::nullopt, 0, 6, 7);
    LineEditor editor;
    startEditing(editor);
    showEditorCursor(editor);
    EXPECT_TRUE(console().editorCursorShown);
    EXPECT_EQ(console().editorStartLine, 6);
    EXPECT_EQ(console().editorStopLine, 7);
    // Insert mode moves the start line up to 4, and the stop line stays at 7.
    applyKey(editor, INS);
    showEditorCursor(editor);
    EXPECT_EQ(console().editorStartLine, 4);
    EXPECT_EQ(console().editorStopLine, 7);
}

TEST_F(LineInputTest, CursorStateIsUnchangedAfterTheLine) {
    locate(3, 1, 0, 2, 5);
    typeLine("AB" + INS + "C" + ENTER);
    EXPECT_FALSE(console().editorCursorShown);
    EXPECT_FALSE(console().cursorVisible);
    EXPECT_EQ(console().startLine, 2);
    EXPECT_EQ(console().stopLine, 5);
}

// The prompt takes columns 10 to 14 and the text 15 to 17. The filler on both sides shows that no
// cell beyond them was written.
TEST_F(LineInputTest, EchoFollowsThePromptInTheCurrentAttribute) {
    fillScreen('#');
    locate(3, 10);
    setColors(14, 1);
    EXPECT_EQ(typeLine("AB" + ctrl('A') + ENTER, "Name:"), "AB\x01");
    EXPECT_EQ(rowText(0, 3, 9, 19), "#Name:AB\x01##");
    // Background 1 in the high four bits and foreground 14 in the low four give 0x1E, for prompt
    // and text alike.
    for (int col = 10; col <= 17; ++col) EXPECT_EQ(attributeAt(3, col), 0x1E) << col;
    // The cursor stands on this cell, but the editor has not drawn it, so the attribute is still
    // the one from the reset.
    EXPECT_EQ(attributeAt(3, 18), 0x00);
    EXPECT_EQ(cursor().col, 18);
}

// Six bytes are drawn in each case, so columns 1 to 6 must end as text or blanks, while the filler
// in 7 and 8 must survive. Blanking too little leaves old letters behind; blanking too much eats
// the filler.
TEST_F(LineInputTest, ShorterTextLeavesBlanksWhereItWas) {
    struct Case {
        const char* name;
        std::string keys;
        std::string row;  // columns 1 to 8
    };
    const std::vector<Case> cases = {
        {"Del", "ABCDEF" + HOME + DEL + DEL, "CDEF  ##"},
        {"Backspace", "ABCDEF" + LEFT + BACKSPACE, "ABCDF ##"},
        {"Ctrl+End", "ABCDEF" + HOME + RIGHT + CTRL_END, "A     ##"},
        {"Esc", "ABCDEF" + ESC, "      ##"},
        {"Esc then shorter text", "ABCDEF" + ESC + "XY", "XY    ##"},
    };
    for (const Case& c : cases) {
        resetConsole();
        fillScreen('#');
        locate(5, 1);
        setColors(7, 1);
        typeLine(c.keys + ENTER);
        EXPECT_EQ(rowText(0, 5, 1, 8), c.row) << c.name;
        // Background 1 and foreground 7 give 0x17.
        EXPECT_EQ(attributeAt(5, 6), 0x17) << c.name;  // blanks take the current attribute
    }
}

// Six bytes fit in columns 75 to 80. The seventh has offset 6, and 74 + 6 = 80 puts it in column 1
// of the next row. The cursor at offset 10 comes to column 5.
TEST_F(LineInputTest, EchoContinuesOnTheNextRow) {
    locate(10, 75);
    EXPECT_EQ(typeLine("ABCDEFGHIJ" + ENTER), "ABCDEFGHIJ");
    EXPECT_EQ(rowText(0, 10, 75, 80), "ABCDEF");
    EXPECT_EQ(rowText(0, 11, 1, 4), "GHIJ");
    EXPECT_EQ(cursor().row, 11);
    EXPECT_EQ(cursor().col, 5);
}

// The ten bytes fill the row exactly. The editor does not leave the cursor in a pending wrap: the
// cell after the text already has a row of its own, so the cursor is in column 1 there.
TEST_F(LineInputTest, TextEndingInColumn80PutsCursorOnTheNextRow) {
    locate(10, 71);
    typeLine("ABCDEFGHIJ" + ENTER);
    EXPECT_EQ(rowText(0, 10, 71, 80), "ABCDEFGHIJ");
    EXPECT_EQ(cursor().row, 11);
    EXPECT_EQ(cursor().col, 1);
}

// The words on rows 1 and 25 are markers: the first has to scroll away, the second has to stay.
// The echo needs a second row below 24, so its first row moves to 23.
TEST_F(LineInputTest, EchoAtTheBottomScrollsTheTextWindow) {
    locate(1, 1);
    write("TOP");
    locate(25, 1);
    write("STATUS");
    locate(24, 75);
    EXPECT_EQ(typeLine("ABCDEFGHIJ" + HOME + ENTER), "ABCDEFGHIJ");
    EXPECT_EQ(rowText(0, 23, 75, 80), "ABCDEF");
    EXPECT_EQ(rowText(0, 24, 1, 5), "GHIJ ");
    EXPECT_EQ(rowText(0, 25, 1, 6), "STATUS");  // row 25 never scrolls
    EXPECT_NE(rowText(0, 1, 1, 3), "TOP");
    // Home put the edit position at the start, which has moved up with the window.
    EXPECT_EQ(cursor().row, 23);
    EXPECT_EQ(cursor().col, 75);
}

// Row 25 does not scroll, so its part of the echo stays there, and the next row comes from
// scrolling the window above. The text therefore continues one row higher, and the old row 24
// moves to 23.
TEST_F(LineInputTest, EchoFromRow25ContinuesOnRow24) {
    locate(24, 1);
    write("LAST");
    locate(25, 78);
    typeLine("ABCDE" + ENTER);
    EXPECT_EQ(rowText(0, 25, 78, 80), "ABC");
    EXPECT_EQ(rowText(0, 24, 1, 2), "DE");
    EXPECT_EQ(rowText(0, 23, 1, 4), "LAST");
}

TEST_F(LineInputTest, LongLineScrollsOnceForEachNewRow) {
    locate(24, 1);
    const std::string text(MAX_LINE_LENGTH, 'x');
    typeLine(text + ENTER);
    // 255 bytes from column 1 take rows 21 to 24 after three scrolls.
    EXPECT_EQ(rowText(0, 21), std::string(80, 'x'));
    EXPECT_EQ(rowText(0, 23), std::string(80, 'x'));
    // Three full rows hold 240 bytes, which leaves 15 for the last one and puts the cursor in
    // column 16.
    EXPECT_EQ(rowText(0, 24, 1, 16), std::string(15, 'x') + " ");
    EXPECT_EQ(cursor().row, 24);
    EXPECT_EQ(cursor().col, 16);
}

// After Enter the cursor is at the edit position, not at the end of the text, and the line end
// starts from there. It moves down a row without erasing the echo it lands on.
TEST_F(LineInputTest, LineEndStartsFromTheRowOfTheEditPosition) {
    locate(10, 75);
    typeLine("ABCDEFGHIJ" + HOME + ENTER, "", true);
    // The edit position was on row 10, so the line end lands inside the shown text.
    EXPECT_EQ(cursor().row, 11);
    EXPECT_EQ(cursor().col, 1);
    EXPECT_EQ(rowText(0, 11, 1, 4), "GHIJ");

    // With the edit position at the end of a one-row echo, the same rule gives the row just below
    // the text.
    resetConsole();
    locate(10, 1);
    typeLine("AB" + ENTER, "P:", true);
    EXPECT_EQ(cursor().row, 11);
    EXPECT_EQ(cursor().col, 1);
}

// A prompt of 80 bytes from column 1 leaves the wrap pending after the last column. startEditing
// completes it first, so the text begins in column 1 of row 3.
TEST_F(LineInputTest, PromptFillingColumn80StartsInputOnNextRow) {
    locate(2, 1);
    const std::string prompt(80, '>');
    typeLine("AB" + ENTER, prompt);
    EXPECT_EQ(rowText(0, 2), prompt);
    EXPECT_EQ(rowText(0, 3, 1, 2), "AB");
    EXPECT_EQ(cursor().row, 3);
    EXPECT_EQ(cursor().col, 3);
}

// Only six columns are left for an 11-byte prompt. Written as one piece it would move to the next
// row whole; byte by byte it splits after "Enter ".
TEST_F(LineInputTest, PromptIsWrittenWithoutTheFitTest) {
    locate(2, 75);
    typeLine("X" + ENTER, "Enter name:");
    EXPECT_EQ(rowText(0, 2, 75, 80), "Enter ");
    EXPECT_EQ(rowText(0, 3, 1, 6), "name:X");
}

// One press turns the flag on. The second line starts from that state without a reset, so three
// presses go off, on, off. The key leaves no byte in the text.
TEST_F(LineInputTest, CtrlTInvertsTheFunctionKeyLineFlag) {
    EXPECT_EQ(typeLine("A" + ctrl('T') + "B" + ENTER), "AB");
    EXPECT_TRUE(console().functionKeyLine);
    typeLine(ctrl('T') + ctrl('T') + ctrl('T') + ENTER);
    EXPECT_FALSE(console().functionKeyLine);
}

// readLine does no parsing: the quotes, comma and outer blanks that parseItem would treat
// specially come back as typed.
TEST_F(LineInputTest, ReadLineKeepsQuotesAndBlanks) {
    EXPECT_EQ(typeLine("  \"A, B\"  " + ENTER), "  \"A, B\"  ");
}

// The result depends on whether anything but separators follows the item. For "A",B with its
// quotes, the scan goes on after the closing quote, stops at the comma at offset 3 of 5, and
// fails. A comma inside quotes belongs to the item, and an empty line is one empty item.
TEST_F(LineInputTest, ParseItemTable) {
    struct Case {
        const char* line;
        bool single;
        const char* item;
    };
    const Case cases[] = {
        {"  ABC.SCR  ", true, "ABC.SCR"},
        {"\t NAME", true, "NAME"},
        {"\n\tNAME  \t ", true, "NAME  \t"},  // only blanks are cut from the end
        {"NAME\t", true, "NAME\t"},
        {"MY FILE", true, "MY FILE"},
        {"\"MY FILE\"", true, "MY FILE"},
        {"  \"MY FILE\"  \t", true, "MY FILE"},
        {"\" PADDED \"", true, " PADDED "},
        {"\"NO CLOSE ", true, "NO CLOSE "},
        {"\"A,B\"", true, "A,B"},
        {"\"A\",B", false, ""},
        {"\"A\"B", false, ""},
        {"\"A\" ,", false, ""},
        {"A,B", false, ""},
        {"ONE,TWO", false, ""},
        {"ABC,", false, ""},
        {",", false, ""},
        {"", true, ""},
        {"   ", true, ""},
        {"\"\"", true, ""},
    };
    for (const Case& c : cases) {
        // A starting value that no case expects, so a success that failed to store an empty item
        // would be noticed.
        std::string item = "untouched";
        EXPECT_EQ(parseItem(c.line, item), c.single) << '[' << c.line << ']';
        // On failure the item is not checked, because parseItem has by then stored the first part:
        // "A,B" leaves "A" in it.
        if (c.single) {
            EXPECT_EQ(item, c.item) << '[' << c.line << ']';
        }
    }
}

// readItem ends the line after Enter in any case, so the cursor is at the start of row 2.
TEST_F(LineInputTest, ReadItemReturnsTheParsedItem) {
    locate(1, 1);
    keys.type("  NAME  " + ENTER);
    EXPECT_EQ(readItem("File:"), "NAME");
    EXPECT_EQ(cursor().row, 2);
    EXPECT_EQ(cursor().col, 1);
}

TEST_F(LineInputTest, ReadItemAsksAgainAfterRedoFromStart) {
    // Blanks everywhere make the untouched cells on the expected rows compare equal to spaces.
    fillScreen(' ');
    locate(1, 1);
    // Three answers are queued at once. The comma makes the first two fail, and the quoted one is
    // accepted.
    keys.type("ONE,TWO" + ENTER + "ABC," + ENTER + "\"MY FILE\"" + ENTER);
    EXPECT_EQ(readItem("File:"), "MY FILE");
    EXPECT_EQ(rowText(0, 1, 1, 13), "File:ONE,TWO ");
    // Enter moves to this row, and the empty line written before the message leaves it blank.
    EXPECT_EQ(rowText(0, 2, 1, 16), std::string(16, ' '));
    EXPECT_EQ(rowText(0, 3, 1, 16), "Redo from start ");
    EXPECT_EQ(rowText(0, 4, 1, 10), "File:ABC, ");
    EXPECT_EQ(rowText(0, 6, 1, 16), "Redo from start ");
    EXPECT_EQ(rowText(0, 7, 1, 15), "File:\"MY FILE\" ");
    // Each refused answer uses three rows, so the third prompt is on row 7 and its line end leads
    // to row 8.
    EXPECT_EQ(cursor().row, 8);
    EXPECT_EQ(cursor().col, 1);
}

TEST_F(LineInputTest, PipedOutputShowsTheTypedLine) {
    console().echoToStdout = true;
    testing::internal::CaptureStdout();
    typeLine("AB" + ENTER, "P:", true);
    keys.type("A,B" + ENTER + "C" + ENTER);
    readItem("F:");
    typeLine("NO LINE END" + ENTER, "Q:", false);
    // The typed text reaches the pipe only with the line end after Enter, so the last call shows
    // its prompt but not "NO LINE END". The empty line comes from the blank row before "Redo from
    // start".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "P:AB\nF:A,B\n\nRedo from start\nF:C\nQ:");
}

// The break ends the process, so the call runs in the child process of a death test, with its keys
// typed there as well. "CD" and Enter follow the break and are never applied. The asterisks are
// escaped because the expected output is a regular expression.
TEST_F(LineInputDeathTest, CtrlCStopsWithBreak) {
    EXPECT_EXIT(
        {
            keys.type("AB" + ctrl('C') + "CD" + ENTER);
            readLine("", true);
        },
        testing::ExitedWithCode(EXIT_BREAK), "\\*Break\\*");
}

TEST_F(LineInputDeathTest, EndOfRedirectedInputStops) {
    // Input runs out before any key, in the middle of a line, and after a 0 byte with no scan code
    // behind it. In the last script readLine gets its Enter, and readItem is the one that runs
    // out. The 0 bytes are built by count, since a literal would end at them.
    const std::string inputs[] = {"", "AB", "AB" + std::string(1, '\0'), std::string(1, '\0'),
                                  "A" + ENTER + "B"};
    // The failure note gives the size of the script, because an empty string or a 0 byte would not
    // be readable in it.
    for (const std::string& input : inputs) {
        EXPECT_EXIT(
            {
                keys.type(input);
                readLine("", true);
                readItem("");
            },
            testing::ExitedWithCode(EXIT_FAILURE_STOP), "Input past end of file")
            << input.size();
    }
}

}  // namespace
}  // namespace console
