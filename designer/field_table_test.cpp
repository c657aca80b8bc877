/*
 * Drives field designation with typed keys and checks the table, the cursor and the screen memory
 * byte by byte. SetUp gives page 0 a known design in one attribute and fills the other pages with
 * patterns, so later checks can tell painted cells, untouched cells and cleared pages apart.
 * Finished designations run through designateWith, whose keys must last to the final question;
 * screenWhileWaiting instead captures the screen at the moment more keys are needed. Page 0 is the
 * design, page 1 the working copy with the highlight prompt, and page 2 carries the messages.
 */
#include "designer/field_table.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/designer_test_support.h"

namespace designer {
namespace {

using namespace designer::test;

// The texts are repeated here because those of field_table.cpp are in an unnamed namespace; a
// change of wording has to be made in both places.
constexpr std::string_view TABLE_FULL = "Maximum number of fields reached.";
constexpr std::string_view OVERLAPPING = "Overlapping field -- Fields can not overlap.";
constexpr std::string_view ABORTED = "Field Designation aborted.";
constexpr std::string_view HIGHLIGHT_PROMPT =
    "Use Left, Right to highlight, Enter to accept, Esc to abort.";

// The keys that finish a designation after the stretching: Enter, an empty default value,
// and N to both questions.
const std::string ACCEPT_PLAINLY = ENTER + "\r" + "nn";

constexpr std::uint8_t DESIGN_ATTRIBUTE = 0x07;
constexpr std::uint8_t DESIGN_FIELD_ATTRIBUTE = 0x60;  // field colours of a 07h cell

class FieldTableTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
            for (int col = 1; col <= console::SCREEN_COLS; ++col) {
                // Neighbouring cells hold different letters, so a character written one cell off
                // shows up in a page comparison.
                cellByte(0, row, col) = static_cast<std::uint8_t>('A' + (row + col) % 26);
                cellByte(0, row, col, 1) = DESIGN_ATTRIBUTE;
            }
        }
        // These pages start out filled, so a later count of no non-blank cells proves that they
        // were cleared.
        for (int page = 1; page < console::PAGE_COUNT; ++page) fillPattern(page, page);
    }

    // The designer's cursor, on page 0 as the command loop leaves it.
    static void placeCursor(int row, int col) {
        // The designer's state and the console keep separate cursors, and both have to be set: the
        // overlap check reads the first, the console writes at the second.
        state().cursorRow = static_cast<std::int16_t>(row);
        state().cursorCol = static_cast<std::int16_t>(col);
        console::locate(row, col);
    }

    // Enters a field by position and length only. It paints nothing and leaves the default value
    // and flags of the slot as they were.
    static void addField(int row, int col, int length) {
        FieldRecord& field = fieldTable()[static_cast<std::size_t>(state().fieldCount)];
        field.row = static_cast<std::int16_t>(row);
        field.column = static_cast<std::int16_t>(col);
        field.length = static_cast<std::int16_t>(length);
        ++state().fieldCount;
    }

    void designateWith(int row, int col, const std::string& typed) {
        placeCursor(row, col);
        // The keys are queued before the call, because designateField returns only after the last
        // question or message is answered.
        keys.type(typed);
        designateField();
    }

    static const FieldRecord& slot(int n) { return fieldTable()[static_cast<std::size_t>(n - 1)]; }
};

// One cell attribute and what becomes of it, background in the high half and foreground in the low
// half.
struct ColourCase {
    std::uint8_t attribute;
    std::uint8_t highlighted;  // after one highlighting
    std::uint8_t highlightedTwice;
    std::uint8_t fieldColours;  // as painted on the design screen
};

// Highlighting swaps the halves and keeps three bits for the background: 4Eh gives 64h, as 14
// loses its intensity and becomes 6, and a second swap gives 46h instead of 4Eh. In these rows the
// field colours are the highlighted attribute with its background lowered by one, unless that is
// already 0: 71h becomes 61h, while 07h stays 07h.
constexpr ColourCase COLOURS[] = {
    {0x07, 0x70, 0x07, 0x60},
    {0x1F, 0x71, 0x17, 0x61},
    {0x4E, 0x64, 0x46, 0x54},
    {0x87, 0x78, 0x07, 0x68},
    {0x17, 0x71, 0x17, 0x61},
    {0x71, 0x17, 0x71, 0x07},
    {0x0A, 0x20, 0x02, 0x10},
    // A black foreground keeps a black background: grey on black, the exact inverse.
    {0x70, 0x07, 0x70, 0x07},
    {0x30, 0x03, 0x30, 0x03},
};

TEST_F(FieldTableTest, HighlightAndFieldColours) {
    for (const ColourCase& c : COLOURS) {
        SCOPED_TRACE(::testing::Message() << "attribute " << std::hex << int{c.attribute});
        for (const bool twice : {false, true}) {
            // Stretch over the cell once (Right) or over it and back (Right, Left).
            console::resetConsole();
            // The cell right of the cursor is the one measured, since the cell under the cursor is
            // highlighted on entry and Left can not take that back.
            cellByte(1, 3, 11) = 'Q';
            cellByte(1, 3, 11, 1) = c.attribute;
            console::setPages(std::nullopt, 1, 1);
            resetState();
            placeCursor(3, 10);
            // highlightLength expects the new field to be counted already, as designateField does,
            // and works on slot 1 here.
            state().fieldCount = 1;
            keys.type(twice ? RIGHT + LEFT + ENTER : RIGHT + ENTER);
            EXPECT_FALSE(highlightLength());
            EXPECT_EQ(cellByte(1, 3, 11), 'Q');
            EXPECT_EQ(cellByte(1, 3, 11, 1), twice ? c.highlightedTwice : c.highlighted);
            // Right makes the length 2, and the Left after it brings it back to 1.
            EXPECT_EQ(slot(1).length, twice ? 1 : 2);
        }
        console::resetConsole();
        cellByte(0, 3, 11) = 'Q';
        cellByte(0, 3, 11, 1) = c.attribute;
        paintInverse(3, 11, 11);
        EXPECT_EQ(cellByte(0, 3, 11), 'Q');
        EXPECT_EQ(cellByte(0, 3, 11, 1), c.fieldColours);
    }
}

TEST_F(FieldTableTest, CellColoursAreTheAttributeHalves) {
    // C9h is 12 * 16 + 9, so the background half keeps its top bit.
    cellByte(0, 4, 5, 1) = 0xC9;
    EXPECT_EQ(cellBackground(4, 5), 12);
    EXPECT_EQ(cellForeground(4, 5), 9);
}

TEST_F(FieldTableTest, CellOfCodeZeroIsWrittenBackAsABlank) {
    cellByte(0, 2, 2) = 0;
    paintInverse(2, 2, 2);
    EXPECT_EQ(cellByte(0, 2, 2), ' ');
}

// A field at row 3, columns 10 to 14: a new one may not start on it nor on the cell just
// beside it on either side.
TEST_F(FieldTableTest, StartOnOrBesideAFieldIsRefused) {
    struct Start {
        int row, col;
        bool refused;
    };
    // Columns 9 to 15 of row 3 are refused. Columns 8 and 16 leave one free cell and are accepted,
    // as is any column in the rows above and below.
    constexpr Start STARTS[] = {{3, 8, false},  {3, 9, true},   {3, 10, true},
                                {3, 12, true},  {3, 14, true},  {3, 15, true},
                                {3, 16, false}, {4, 12, false}, {2, 10, false}};
    for (const Start& s : STARTS) {
        SCOPED_TRACE(::testing::Message() << "row " << s.row << " column " << s.col);
        console::stopTone();  // the next message need not wait for the last one's tone
        resetState();
        resetFieldTable();
        addField(3, 10, 5);
        placeCursor(s.row, s.col);
        const auto design = pageBytes(0);

        const WaitingScreen waiting = screenWhileWaiting([] { designateField(); });
        // Page 0 lies at the start of the captured memory, so comparing the design's length covers
        // just that page.
        EXPECT_TRUE(std::equal(design.begin(), design.end(), waiting.memory.begin()));
        if (s.refused) {
            EXPECT_EQ(waiting.fieldCount, 1);
            EXPECT_EQ(waiting.text(2, 6, 20, 63), OVERLAPPING);
            // The message takes one key and nothing else happens.
            keys.type("x");
            designateField();
            EXPECT_EQ(state().fieldCount, 1);
            EXPECT_EQ(pageBytes(0), design);
            // Page 2 is blank again once the key has dismissed the message.
            EXPECT_EQ(nonBlankCells(2), 0);
        } else {
            EXPECT_EQ(waiting.fieldCount, 2);
            // The prompt's row depends on the cursor's row; the starts used here are in rows 2 to
            // 4, so it is looked for in row 19.
            EXPECT_EQ(waiting.text(1, s.row < 15 ? 19 : 6, 12, 71), HIGHLIGHT_PROMPT);
        }
    }
}

TEST_F(FieldTableTest, StretchingStopsAtTheRightLimit) {
    struct Stretch {
        int row, col;
        std::string keys;
        int length;
        int cursorCol;  // the designer's cursor after the field
    };
    // The field added first covers columns 10 to 14 of row 3, so a start left of it stops at
    // column 8. From column 16, a hundred Rights reach column 80, which is 65 cells. In the last
    // entry five Rights and two Lefts leave 1 + 5 - 2 = 4 cells, while Up and x are ignored.
    const Stretch STRETCHES[] = {
        {3, 8, repeated(RIGHT, 3), 1, 9},       // one free cell before the field at 10
        {3, 1, repeated(RIGHT, 20), 8, 9},      // reaches column 8
        {3, 16, repeated(RIGHT, 100), 65, 80},  // to column 80; the cursor stays there
        {3, 80, repeated(RIGHT, 2), 1, 80},
        {4, 1, repeated(RIGHT, 20), 21, 22},  // fields of other rows set no limit
        {3, 16, repeated(LEFT, 2), 1, 17},
        {3, 16, repeated(RIGHT, 5) + repeated(LEFT, 2) + UP + "x", 4, 20},
    };
    for (const Stretch& s : STRETCHES) {
        SCOPED_TRACE(::testing::Message() << "from row " << s.row << " column " << s.col);
        // SetUp runs again for each entry because the one before painted cells on page 0, and the
        // check below goes over the whole row.
        SetUp();
        resetState();
        resetFieldTable();
        addField(3, 10, 5);
        designateWith(s.row, s.col, s.keys + ACCEPT_PLAINLY);
        ASSERT_EQ(state().fieldCount, 2);
        EXPECT_EQ(slot(2).row, s.row);
        EXPECT_EQ(slot(2).column, s.col);
        EXPECT_EQ(slot(2).length, s.length);
        EXPECT_EQ(state().cursorCol, s.cursorCol);
        EXPECT_EQ(state().cursorRow, s.row);
        EXPECT_EQ(console::console().cursors[0].row, s.row);
        EXPECT_EQ(console::console().cursors[0].col, s.cursorCol);
        // Exactly the field's cells are painted.
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            const bool inField = col >= s.col && col < s.col + s.length;
            EXPECT_EQ(cellByte(0, s.row, col, 1),
                      inField ? DESIGN_FIELD_ATTRIBUTE : DESIGN_ATTRIBUTE)
                << "column " << col;
        }
    }
}

TEST_F(FieldTableTest, AcceptedFieldIsPaintedAndRecorded) {
    const auto design = pageBytes(0);
    designateWith(5, 20, repeated(RIGHT, 9) + ENTER + "ABC\r" + "yn");

    ASSERT_EQ(state().fieldCount, 1);
    const FieldRecord& field = slot(1);
    EXPECT_EQ(field.column, 20);
    EXPECT_EQ(field.row, 5);
    EXPECT_EQ(field.length, 10);
    EXPECT_EQ(field.necessaryFlag, -1);
    EXPECT_EQ(field.numericFlag, 0);
    EXPECT_EQ(std::string(field.defaultValue.begin(), field.defaultValue.end()),
              "ABC" + std::string(77, ' '));

    auto expected = design;
    // The byte after a character is its attribute. Only these ten attributes may differ from the
    // design, so the characters have to survive the painting.
    for (int col = 20; col <= 29; ++col) expected[console::cellOffset(0, 5, col) + 1] = 0x60;
    EXPECT_EQ(pageBytes(0), expected);
    EXPECT_EQ(state().cursorCol, 30);
    EXPECT_EQ(console::console().cursors[0].col, 30);
    EXPECT_EQ(console::console().activePage, 0);
    EXPECT_EQ(console::console().visiblePage, 0);
    EXPECT_EQ(nonBlankCells(1), 0);
    EXPECT_EQ(nonBlankCells(2), 0);
}

TEST_F(FieldTableTest, AnswersAndDefaultValueFillTheRecord) {
    struct Answers {
        std::string typed;
        std::string defaultValue;
        std::int16_t necessary, numeric;
    };
    // The hundred characters are cut to 80, that is 50 of x and 30 of y. The field is one cell
    // long in all these cases, so the value is not cut to the field's length.
    const std::string hundred = std::string(50, 'x') + std::string(50, 'y');
    const Answers ANSWERS[] = {
        {"\rNN", std::string(80, ' '), 0, 0},
        {"\rnY", std::string(80, ' '), 0, -1},  // numericFlag is asked last
        {"ABC\ryN", "ABC" + std::string(77, ' '), -1, 0},
        {hundred + "\rYy", hundred.substr(0, 80), -1, -1},
    };
    for (const Answers& a : ANSWERS) {
        SCOPED_TRACE(a.typed);
        // Puts the count back to 0, so each round fills slot 1 again and the old record there sets
        // no limit.
        resetState();
        designateWith(7, 3, ENTER + a.typed);
        ASSERT_EQ(state().fieldCount, 1);
        EXPECT_EQ(std::string(slot(1).defaultValue.begin(), slot(1).defaultValue.end()),
                  a.defaultValue);
        EXPECT_EQ(slot(1).necessaryFlag, a.necessary);
        EXPECT_EQ(slot(1).numericFlag, a.numeric);
    }
}

TEST_F(FieldTableTest, DesignScreenChangesOnlyAfterEnter) {
    placeCursor(5, 20);
    const auto design = pageBytes(0);

    const WaitingScreen stretching =
        screenWhileWaiting([] { designateField(); }, repeated(RIGHT, 2));
    EXPECT_TRUE(std::equal(design.begin(), design.end(), stretching.memory.begin()));
    // The start cell and two Rights make three highlighted cells, 20 to 22, on the working page;
    // the design page still equals its copy.
    for (int col = 20; col <= 22; ++col) EXPECT_EQ(stretching.attribute(1, 5, col), 0x70);
    EXPECT_EQ(stretching.attribute(1, 5, 23), DESIGN_ATTRIBUTE);
    EXPECT_EQ(stretching.text(1, 19, 12, 71), HIGHLIGHT_PROMPT);
    EXPECT_EQ(stretching.cursors[1].row, 5);
    EXPECT_EQ(stretching.cursors[1].col, 22);

    // This starts again from the same cursor and an empty table, so it relies on the first capture
    // leaving the state here unchanged. Otherwise column 20 would be refused as overlapping.
    const WaitingScreen asking =
        screenWhileWaiting([] { designateField(); }, repeated(RIGHT, 2) + ENTER);
    for (int col = 20; col <= 22; ++col) EXPECT_EQ(asking.attribute(0, 5, col), 0x60);
    EXPECT_EQ(asking.attribute(0, 5, 23), DESIGN_ATTRIBUTE);
    EXPECT_EQ(asking.cursors[0].col, 23);
    int blankOnPage1 = 0;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            blankOnPage1 += asking.character(1, row, col) == ' ' ? 1 : 0;
        }
    }
    // All 25 rows of 80 cells are blank: the working page is cleared before the first question is
    // asked.
    EXPECT_EQ(blankOnPage1, 2000);
}

TEST_F(FieldTableTest, AbandonedDesignationLeavesNoTrace) {
    placeCursor(5, 20);
    const auto design = pageBytes(0);

    const WaitingScreen message =
        screenWhileWaiting([] { designateField(); }, repeated(RIGHT, 2) + ESC);
    EXPECT_EQ(message.fieldCount, 0);
    EXPECT_EQ(message.text(2, 6, 29, 54), ABORTED);

    // The x at the end only dismisses the message about the abort.
    designateWith(5, 20, repeated(RIGHT, 2) + ESC + "x");
    EXPECT_EQ(state().fieldCount, 0);
    EXPECT_EQ(state().cursorCol, 20);
    EXPECT_EQ(pageBytes(0), design);
    EXPECT_EQ(nonBlankCells(1), 0);
    EXPECT_EQ(nonBlankCells(2), 0);

    // The same slot starts afresh, and the abandoned field sets no limit to its left.
    designateWith(5, 1, repeated(RIGHT, 30) + ACCEPT_PLAINLY);
    // Slot 1 still held column 20 from the abandoned try. Had it counted, the stretch from column
    // 1 would have stopped at 18 instead of reaching 31.
    EXPECT_EQ(state().fieldCount, 1);
    EXPECT_EQ(slot(1).column, 1);
    EXPECT_EQ(slot(1).length, 31);
}

TEST_F(FieldTableTest, TwentiethFieldIsAcceptedAndTheNextRefused) {
    for (int row = 1; row <= MAX_FIELDS; ++row) {
        // Each field takes columns 1 and 2 of a row of its own, so none touches another and only
        // the count can become the limit.
        designateWith(row, 1, RIGHT + ACCEPT_PLAINLY);
        ASSERT_EQ(state().fieldCount, row);
    }
    EXPECT_EQ(slot(MAX_FIELDS).row, 20);
    // Row 22 has no field, so the refusal can come only from the full table.
    placeCursor(22, 40);
    const auto design = pageBytes(0);

    const WaitingScreen message = screenWhileWaiting([] { designateField(); });
    EXPECT_EQ(message.text(2, 6, 26, 58), TABLE_FULL);

    keys.type("x");
    designateField();
    EXPECT_EQ(state().fieldCount, MAX_FIELDS);
    EXPECT_EQ(pageBytes(0), design);
    EXPECT_EQ(state().cursorCol, 40);
}

}  // namespace
}  // namespace designer
