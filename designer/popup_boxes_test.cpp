/*
 * Checks the designer's four pop-up boxes cell by cell against the console's page memory. Every
 * case starts from pages filled with patterns of their own, so a write to the wrong page shows up
 * as a changed byte. One table holds the expected geometry, and one test runs it over all four
 * kinds of box; message, text and yes/no boxes are looked at on page 2 while they wait for a key,
 * the prompt on page 1 after it returns. The remaining tests cover what closing a box restores,
 * how many keys a box consumes and what the questions return.
 */
#include "designer/popup_boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/designer_test_support.h"

namespace designer {
namespace {

using namespace designer::test;

// The lengths of these texts matter as much as their words: the columns in GEOMETRY follow from
// them. TABLE_FULL has 33 characters and so spans columns 24 to 60; a longer or shorter text needs
// new numbers there.
constexpr std::string_view TABLE_FULL = "Maximum number of fields reached.";
constexpr std::string_view OVERLAPPING = "Overlapping field -- Fields can not overlap.";
constexpr std::string_view ABORTED = "Field Designation aborted.";
constexpr std::string_view HIGHLIGHT_PROMPT =
    "Use Left, Right to highlight, Enter to accept, Esc to abort.";
constexpr std::string_view DEFAULT_PROMPT = "Default value for field (if any):";
constexpr std::string_view NECESSARY = "Is the field necessary to complete?";
constexpr std::string_view NUMERIC = "Is the field a numeric one?";

enum class Box { Message, Prompt, Text, YesNo };

const char* boxName(Box box) {
    switch (box) {
        case Box::Message:
            return "message";
        case Box::Prompt:
            return "prompt";
        case Box::Text:
            return "text input";
        case Box::YesNo:
            return "yes/no";
    }
    return "";
}

constexpr int CURSOR_COL = 33;  // the designer's cursor column in every case

// One box with the place of every part of it, in screen rows and columns counted from 1. The
// frame's own columns are left and right, so the inside is right - left - 1 cells wide.
struct GeometryCase {
    Box box;
    std::string_view text;
    // Message and yes/no cases leave this at 0, since their place depends on the text alone.
    int widthOrCursorRow;  // the field width for a text input, the cursor row for a prompt
    int left, right, top, bottom;
    int textCol;           // first column of the text on the text row
    int waitRow, waitCol;  // the cursor while the box waits for the user
    std::uint8_t attribute;
};

// A box of measure m has its left side at (80 - m) / 2 and its right side m + 3 columns further
// on; the text starts two columns after the left side. A text input takes the larger of prompt
// length and field width as its measure, so widths 1 and 33 give the same box for the 33-character
// prompt, and 34 is the first to move it. The prompt rows 14 and 15 lie on either side of the
// switch between the lower and the upper box. Attribute 0x17 is foreground 7 on background 1.
constexpr GeometryCase GEOMETRY[] = {
    {Box::Message, TABLE_FULL, 0, 24, 60, 5, 7, 26, 6, 60, 0x47},
    {Box::Message, OVERLAPPING, 0, 18, 65, 5, 7, 20, 6, 65, 0x47},
    {Box::Message, ABORTED, 0, 27, 56, 5, 7, 29, 6, 56, 0x47},
    {Box::Prompt, HIGHLIGHT_PROMPT, 14, 10, 73, 18, 20, 12, 14, CURSOR_COL, 0x47},
    {Box::Prompt, HIGHLIGHT_PROMPT, 15, 10, 73, 5, 7, 12, 15, CURSOR_COL, 0x47},
    {Box::Text, DEFAULT_PROMPT, 1, 24, 60, 5, 8, 26, 7, 26, 0x17},
    {Box::Text, DEFAULT_PROMPT, 33, 24, 60, 5, 8, 26, 7, 26, 0x17},
    {Box::Text, DEFAULT_PROMPT, 34, 23, 60, 5, 8, 25, 7, 25, 0x17},
    {Box::Text, DEFAULT_PROMPT, 35, 22, 60, 5, 8, 24, 7, 24, 0x17},
    {Box::Text, DEFAULT_PROMPT, 36, 22, 61, 5, 8, 24, 7, 24, 0x17},
    {Box::Text, DEFAULT_PROMPT, 37, 22, 62, 5, 8, 24, 7, 24, 0x17},
    {Box::Text, DEFAULT_PROMPT, 75, 2, 80, 5, 8, 4, 7, 4, 0x17},
    // Fields too long for the placement rule get the widest box that fits.
    {Box::Text, DEFAULT_PROMPT, 76, 2, 80, 5, 8, 4, 7, 4, 0x17},
    {Box::Text, DEFAULT_PROMPT, 80, 2, 80, 5, 8, 4, 7, 4, 0x17},
    {Box::YesNo, NECESSARY, 0, 21, 62, 5, 7, 23, 6, 60, 0x47},
    {Box::YesNo, NUMERIC, 0, 25, 58, 5, 7, 27, 6, 56, 0x47},
};

class PopupBoxesTest : public DesignerTest {
protected:
    // The base fixture is set up first, so that the patterns and cursor written here are what the
    // test finds.
    void SetUp() override {
        DesignerTest::SetUp();
        freshScreen();
    }

    // Page 0 shown with a design on it and its cursor at the designer's cursor; every page
    // holds bytes of its own.
    static void freshScreen() {
        // The page number doubles as the pattern's seed, which is what makes the pages differ from
        // one another.
        for (int page = 0; page < console::PAGE_COUNT; ++page) fillPattern(page, page);
        console::setPages(std::nullopt, 0, 0);
        // The console's cursor and the designer's are separate records of the same place. Both are
        // set, because the boxes restore the first while showPrompt reads the second.
        console::console().cursors[0] = {12, CURSOR_COL};
        state().cursorRow = 12;
        state().cursorCol = CURSOR_COL;
    }

    // Opens the box of a case and drops any answer, for tests that look at the screen and not at
    // the result.
    static void openBox(const GeometryCase& c) {
        switch (c.box) {
            case Box::Message:
                showMessage(c.text);
                break;
            case Box::Prompt:
                showPrompt(c.text, 1);
                break;
            case Box::Text:
                askText(c.text, static_cast<std::int16_t>(c.widthOrCursorRow));
                break;
            case Box::YesNo:
                askYesNo(c.text);
                break;
        }
    }
};

bool insideFrame(const GeometryCase& c, int row, int col) {
    return row >= c.top && row <= c.bottom && col >= c.left && col <= c.right;
}

// Halves go to the even neighbour: measure 33 gives 23.5 and so 24, while 35 gives 22.5 and so 22.
// Always rounding up would break the second, always rounding down the first. Measure 34 gives
// exactly 23, and 75 is the widest, ending at column 80.
TEST_F(PopupBoxesTest, PlacementRoundsAnExactHalfToEvenNeighbour) {
    struct Placement {
        int measure, left, right;
    };
    constexpr Placement PLACEMENTS[] = {{33, 24, 60}, {35, 22, 60}, {37, 22, 62},
                                        {34, 23, 60}, {1, 40, 44},  {75, 2, 80}};
    for (const Placement& p : PLACEMENTS) {
        const BoxColumns box = placeBox(p.measure);
        EXPECT_EQ(box.left, p.left) << "measure " << p.measure;
        EXPECT_EQ(box.right, p.right) << "measure " << p.measure;
    }
}

// Each box as the user sees it while it waits: frame, colours, text, cursor; everything
// outside the frame is the screen it covers, and page 0 is never written.
TEST_F(PopupBoxesTest, BoxesAreDrawnWhereTheirTextPutsThem) {
    for (const GeometryCase& c : GEOMETRY) {
        SCOPED_TRACE(std::string(boxName(c.box)) + " \"" + std::string(c.text) + "\" " +
                     std::to_string(c.widthOrCursorRow));
        // Starting afresh for each case keeps the box of the case before out of the comparison
        // with the design.
        freshScreen();
        // These copies are taken before the box opens; the checks at the end of the loop compare
        // the console's memory with them.
        const auto design = pageBytes(0);
        const auto working = pageBytes(1);
        WaitingScreen screen;
        int page = 2;
        // Two typed characters show that the input row echoes them and that the cursor moves along
        // with them.
        const std::string typed = c.box == Box::Text ? "AB" : "";
        // A prompt returns without waiting for a key, so the screen is read straight from the
        // console afterwards. Its page is given a copy of page 0 first, which lets the cells
        // outside the frame be compared with the design as for the other boxes.
        if (c.box == Box::Prompt) {
            // showPrompt takes its cursor from the state by default, so the row must be in place
            // before the call; it decides which half of the screen the box uses.
            state().cursorRow = static_cast<std::int16_t>(c.widthOrCursorRow);
            console::copyPage(0, 1);
            console::setPages(std::nullopt, 1, 1);
            console::locate(c.widthOrCursorRow, CURSOR_COL);
            showPrompt(c.text, 1);
            EXPECT_EQ(console::console().activePage, 1);
            EXPECT_EQ(console::console().visiblePage, 1);
            screen.memory = console::console().memory;
            screen.cursors = console::console().cursors;
            page = 1;
        } else {
            screen = screenWhileWaiting([&] { openBox(c); }, typed);
        }

        // Codes 201, 187, 200 and 188 are the double-line corners of code page 437; 205 (CDh) is
        // the horizontal line and 186 the vertical one.
        EXPECT_EQ(screen.character(page, c.top, c.left), 201);
        EXPECT_EQ(screen.character(page, c.top, c.right), 187);
        EXPECT_EQ(screen.character(page, c.bottom, c.left), 200);
        EXPECT_EQ(screen.character(page, c.bottom, c.right), 188);
        EXPECT_EQ(screen.text(page, c.top, c.left + 1, c.right - 1),
                  std::string(static_cast<std::size_t>(c.right - c.left - 1), '\xCD'));
        EXPECT_EQ(screen.text(page, c.bottom, c.left + 1, c.right - 1),
                  std::string(static_cast<std::size_t>(c.right - c.left - 1), '\xCD'));
        for (int row = c.top + 1; row < c.bottom; ++row) {
            EXPECT_EQ(screen.character(page, row, c.left), 186) << "row " << row;
            EXPECT_EQ(screen.character(page, row, c.right), 186) << "row " << row;
        }

        // The text row: blanks, the text from its first column, blanks to the right side.
        std::string textRow(static_cast<std::size_t>(c.textCol - c.left - 1), ' ');
        textRow += c.text;
        // Padding to the inner width also checks the blanks after the text. For TABLE_FULL that is
        // 1 blank, 33 characters and 1 blank: 35 cells between columns 24 and 60.
        textRow.resize(static_cast<std::size_t>(c.right - c.left - 1), ' ');
        EXPECT_EQ(screen.text(page, c.top + 1, c.left + 1, c.right - 1), textRow);
        if (c.box == Box::Text) {
            std::string inputRow = " " + typed;
            inputRow.resize(static_cast<std::size_t>(c.right - c.left - 1), ' ');
            EXPECT_EQ(screen.text(page, 7, c.left + 1, c.right - 1), inputRow);
            EXPECT_EQ(screen.cursors[2].row, c.waitRow);
            // With "AB" typed, a box whose input starts at column 26 has its cursor at 28.
            EXPECT_EQ(screen.cursors[2].col, c.waitCol + static_cast<int>(typed.size()));
        } else {
            EXPECT_EQ(screen.cursors[page].row, c.waitRow);
            EXPECT_EQ(screen.cursors[page].col, c.waitCol);
        }

        for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
            for (int col = 1; col <= console::SCREEN_COLS; ++col) {
                // The offset is taken for page 0 because design is a copy of that page alone. Each
                // cell is two bytes, the character and then its attribute.
                const int at = console::cellOffset(0, row, col);
                if (insideFrame(c, row, col)) {
                    // ASSERT ends the test at the first wrong cell, where EXPECT could report a
                    // failure for every cell of the screen.
                    ASSERT_EQ(screen.attribute(page, row, col), c.attribute)
                        << "row " << row << " column " << col;
                } else {
                    ASSERT_EQ(screen.character(page, row, col), design[at])
                        << "row " << row << " column " << col;
                    ASSERT_EQ(screen.attribute(page, row, col), design[at + 1])
                        << "row " << row << " column " << col;
                }
            }
        }
        EXPECT_TRUE(std::equal(design.begin(), design.end(), screen.memory.begin()))
            << "page 0 was written";
        if (c.box == Box::Prompt) {
            // Page 3 holds the page as it was before the box.
            EXPECT_TRUE(std::equal(design.begin(), design.end(),
                                   screen.memory.begin() + 3 * console::PAGE_BYTES));
        } else {
            EXPECT_TRUE(std::equal(working.begin(), working.end(),
                                   screen.memory.begin() + console::PAGE_BYTES))
                << "page 1 was written";
        }
    }
}

// A box, the keys that close it and the answer it must give; a message gives none, so its result
// stays empty.
struct ClosingCase {
    Box box;
    std::string_view text;
    std::string keys;
    std::string result;
};

// After a box closes, page 0 is as it was with its cursor where it was, and the box page
// is blank; the other scratch pages are not the boxes' business.
TEST_F(PopupBoxesTest, ClosedBoxLeavesTheDesignScreenAsItWas) {
    const ClosingCase cases[] = {
        {Box::Message, TABLE_FULL, "x", ""},
        {Box::Text, DEFAULT_PROMPT, "hello\r", "hello"},
        {Box::YesNo, NECESSARY, "y", "Y"},
        {Box::YesNo, NUMERIC, "N", "N"},
    };
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(boxName(c.box));
        // Closing the case before left page 2 blank, so it is filled again; otherwise the blank
        // page found below would prove nothing.
        fillPattern(2, 9);
        const auto design = pageBytes(0);
        const auto working = pageBytes(1);
        const auto still = pageBytes(3);
        // The keys are queued before the box opens, since the call returns only once it has read
        // them.
        keys.type(c.keys);
        std::string result;
        switch (c.box) {
            case Box::Message:
                showMessage(c.text);
                break;
            case Box::Text:
                result = askText(c.text, 10);
                break;
            case Box::YesNo:
                result = askYesNo(c.text);
                break;
            case Box::Prompt:
                break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(pageBytes(0), design);
        EXPECT_EQ(console::console().cursors[0].row, 12);
        EXPECT_EQ(console::console().cursors[0].col, CURSOR_COL);
        EXPECT_EQ(console::console().activePage, 0);
        EXPECT_EQ(console::console().visiblePage, 0);
        EXPECT_EQ(nonBlankCells(2), 0);
        EXPECT_EQ(pageBytes(1), working);
        EXPECT_EQ(pageBytes(3), still);
    }
}

// Row 20 is below the switch at 15, so the box goes to the upper half and the cursor stays clear
// of it. Page 1 starts as a copy of page 0, which is why page 3, the copy showPrompt keeps, must
// equal the design.
TEST_F(PopupBoxesTest, PromptLeavesPageShownAndDesignerCursor) {
    console::copyPage(0, 1);
    console::setPages(std::nullopt, 1, 1);
    const auto design = pageBytes(0);
    state().cursorRow = 20;
    state().cursorCol = 7;
    showPrompt(HIGHLIGHT_PROMPT, 1);
    EXPECT_EQ(console::console().activePage, 1);
    EXPECT_EQ(console::console().visiblePage, 1);
    EXPECT_EQ(console::console().cursors[1].row, 20);
    EXPECT_EQ(console::console().cursors[1].col, 7);
    EXPECT_EQ(state().cursorRow, 20);
    EXPECT_EQ(state().cursorCol, 7);
    EXPECT_EQ(console::console().attribute, 0x47);
    EXPECT_EQ(pageBytes(0), design);
    EXPECT_EQ(pageBytes(3), design);
}

TEST_F(PopupBoxesTest, MessageTakesExactlyOneKey) {
    // The last entry is an extended key: two bytes that count as one key. Were only its zero byte
    // consumed, the next poll would return the scan code instead of "b".
    const std::string firstKeys[] = {"a", ESC, ENTER, UP, std::string("\0\x1b", 2)};
    for (const std::string& first : firstKeys) {
        keys.type(first + "b");
        showMessage(ABORTED);
        EXPECT_EQ(console::pollKey(), "b") << "after a key of " << first.size() << " bytes";
        console::resetConsole();
    }
}

TEST_F(PopupBoxesTest, MessageSoundsItsTone) {
    keys.type("x");
    // The count is compared with its value before the call, so bells already pending do not
    // matter.
    const unsigned before = console::console().tone.bellsPending;
    showMessage(TABLE_FULL);
    EXPECT_EQ(console::console().tone.frequency, 200);
    EXPECT_EQ(console::console().tone.bellsPending, before + 1);
}

TEST_F(PopupBoxesTest, YesNoTakesOnlyYOrNInEitherCase) {
    struct Answer {
        std::string keys;
        std::string answer;
    };
    const Answer answers[] = {
        {"y", "Y"},
        {"Y", "Y"},
        {"n", "N"},
        {"N", "N"},
        // Every other key is skipped; an extended key is one byte 0 and its scan code is
        // dropped, so an extended key whose scan code is the code of Y answers nothing.
        {"\r\x1bqx7 " + UP + std::string("\0Y", 2) + std::string("\0y", 2) + "n", "N"},
    };
    for (const Answer& a : answers) {
        // The added "z" is still waiting only if reading stopped at the answer.
        keys.type(a.keys + "z");
        EXPECT_EQ(askYesNo(NECESSARY), a.answer);
        EXPECT_EQ(console::pollKey(), "z") << "the answer was not the last key read";
    }
}

// The width shapes the box and does not limit the line: width 5 still returns 70 characters, and
// width 80, drawn with measure 75, returns 255.
TEST_F(PopupBoxesTest, TextInputReturnsWholeLineWhateverTheWidth) {
    const std::string past(70, 'p');
    keys.type(past + "\r");
    EXPECT_EQ(askText(DEFAULT_PROMPT, 5), past);

    const std::string longest(255, 'q');
    keys.type(longest + "\r");
    EXPECT_EQ(askText(DEFAULT_PROMPT, 80), longest);
    EXPECT_EQ(nonBlankCells(2), 0);
}

}  // namespace
}  // namespace designer
