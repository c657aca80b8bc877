/*
 * Turns the cursor position and a run of key presses into a record in the field table.
 * designateField leads: it refuses a full table or a touching start, counts the new field, lets
 * highlightLength stretch it on a working page, then paints it on the design page and asks for its
 * default value and flags. The table and the designer's fieldCount belong together: slots 1 to
 * fieldCount are in use, and what lies beyond is ignored. During stretching the newest slot is
 * already counted although its record is unfinished.
 */
#include "designer/field_table.h"

#include <algorithm>
#include <string>

#include "console/key_codes.h"
#include "console/text_screen.h"
#include "designer/design_pages.h"
#include "designer/designer_state.h"
#include "designer/popup_boxes.h"

namespace designer {

namespace {

FieldTable theFieldTable;

constexpr std::string_view TABLE_FULL = "Maximum number of fields reached.";
constexpr std::string_view OVERLAPPING = "Overlapping field -- Fields can not overlap.";
constexpr std::string_view ABORTED = "Field Designation aborted.";
constexpr std::string_view HIGHLIGHT_PROMPT =
    "Use Left, Right to highlight, Enter to accept, Esc to abort.";
constexpr std::string_view DEFAULT_VALUE_PROMPT = "Default value for field (if any):";
constexpr std::string_view NECESSARY_QUESTION = "Is the field necessary to complete?";
constexpr std::string_view NUMERIC_QUESTION = "Is the field a numeric one?";

// Slot n of the table, counted from 1.
FieldRecord& slot(int n) {
    return theFieldTable[static_cast<std::size_t>(n - 1)];
}

// True when a field starting at the cursor would lie on an existing field of its row or on
// the cell just left or right of one.
bool touchesField(int row, int col, int fieldCount) {
    for (int i = 1; i <= fieldCount; ++i) {
        const FieldRecord& field = slot(i);
        // A field at column 10 with length 5 covers 10 to 14, and columns 9 to 15 are refused:
        // column + length is already the cell right of its end.
        if (field.row == row && field.column - 1 <= col && col <= field.column + field.length) {
            return true;
        }
    }
    return false;
}

// The last column a new field at (row, col) may reach: one free cell before the next field
// to its right on the same row.
int rightLimitFor(int row, int col, int otherFields) {
    int limit = console::SCREEN_COLS;
    for (int j = 1; j <= otherFields; ++j) {
        const FieldRecord& field = slot(j);
        // A next field at column 10 gives the limit 8, which leaves column 9 free. The smallest
        // limit wins, so the order of the slots does not matter.
        if (field.row == row && field.column > col && field.column - 2 < limit) {
            limit = field.column - 2;
        }
    }
    return limit;
}

std::array<char, DEFAULT_VALUE_BYTES> blankFilled(const std::string& value) {
    std::array<char, DEFAULT_VALUE_BYTES> bytes;
    bytes.fill(' ');
    // A longer value is cut to the array's size; a shorter one keeps the blanks behind it.
    std::copy_n(value.begin(), std::min<std::size_t>(value.size(), bytes.size()), bytes.begin());
    return bytes;
}

std::int16_t flagFor(const std::string& answer) {
    return answer == "Y" ? -1 : 0;
}

}  // namespace

FieldTable& fieldTable() {
    return theFieldTable;
}

void resetFieldTable() {
    theFieldTable = FieldTable{};
}

void highlightCell(int row, int col) {
    console::locate(row, col);
    const int background =
        cellBackground(static_cast<std::int16_t>(row), static_cast<std::int16_t>(col));
    const int foreground =
        cellForeground(static_cast<std::int16_t>(row), static_cast<std::int16_t>(col));
    // The old background goes in as the foreground and the other way round, so 07h becomes 70h.
    console::setColors(background, foreground);
    console::write(std::string(1, static_cast<char>(console::charAt(row, col))));
}

int cellBackground(std::int16_t row, std::int16_t col) {
    // The blink bit stays in the result, which runs from 0 to 15: C9h gives 12.
    return console::attrAt(row, col) / 16;
}

int cellForeground(std::int16_t row, std::int16_t col) {
    return console::attrAt(row, col) & 15;
}

void paintInverse(std::int16_t row, std::int16_t firstColumn, std::int16_t lastColumn) {
    for (int col = firstColumn; col <= lastColumn; ++col) {
        console::locate(row, col);
        const std::uint8_t colours = fieldColours(
            static_cast<std::uint8_t>(console::attrAt(row, static_cast<std::int16_t>(col))));
        console::setColors(colours & 15, colours >> 4);
        console::write(std::string(1, static_cast<char>(console::charAt(row, col))));
    }
}

bool highlightLength() {
    DesignerState& designer = state();
    const int row = designer.cursorRow;
    const int firstCol = designer.cursorCol;
    // The caller has already counted the new field, so its own slot, the last one, is left out of
    // the search for a limit.
    const int rightLimit = rightLimitFor(row, firstCol, designer.fieldCount - 1);
    FieldRecord& field = slot(designer.fieldCount);
    int lastCol = firstCol;
    field.column = static_cast<std::int16_t>(firstCol);
    field.row = static_cast<std::int16_t>(row);
    field.length = 1;
    // The first cell is highlighted before any key, so Enter at once accepts a field of length 1.
    highlightCell(row, lastCol);
    console::locate(row, lastCol);

    std::string key;
    for (;;) {
        waitKey(key);
        // An extended key starts with a zero byte followed by its scan code; other keys have their
        // character first.
        if (key[0] != '\0') {
            if (key[0] == console::KEY_ESC) return true;
            if (key[0] == console::KEY_ENTER) return false;
            continue;
        }
        const int scanCode = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0;
        if (scanCode == console::SCAN_RIGHT && lastCol < rightLimit) {
            ++lastCol;
            highlightCell(row, lastCol);
            console::locate(row, lastCol);
            ++field.length;
        } else if (scanCode == console::SCAN_LEFT && lastCol > firstCol) {
            // The second swap takes the highlight off the cell being given up, so it has to come
            // before lastCol moves.
            highlightCell(row, lastCol);
            --lastCol;
            console::locate(row, lastCol);
            --field.length;
        }
    }
}

void designateField() {
    DesignerState& designer = state();
    if (designer.fieldCount >= MAX_FIELDS) {
        showMessage(TABLE_FULL);
        return;
    }
    if (touchesField(designer.cursorRow, designer.cursorCol, designer.fieldCount)) {
        showMessage(OVERLAPPING);
        return;
    }
    // Counted before the stretching because highlightLength writes to slot fieldCount; an abort
    // takes the count back.
    ++designer.fieldCount;
    const int n = designer.fieldCount;

    // The field is stretched over a working copy, so the design screen stays untouched.
    console::copyPage(DESIGN_PAGE, WORKING_PAGE);
    console::setPages(KEEP, WORKING_PAGE, WORKING_PAGE);
    showPrompt(HIGHLIGHT_PROMPT, WORKING_PAGE, designerCursor());
    const bool aborted = highlightLength();
    // The design page is shown while the working page is still active, so the clearing happens out
    // of sight.
    console::setPages(KEEP, WORKING_PAGE, DESIGN_PAGE);
    console::clear();
    console::setPages(KEEP, DESIGN_PAGE, DESIGN_PAGE);

    if (aborted) {
        // Lowering the count is enough to free the slot: searches stop at fieldCount, and the next
        // designation overwrites the position and length.
        --designer.fieldCount;
        showMessage(ABORTED);
        return;
    }

    FieldRecord& field = slot(n);
    // A start at column 20 with length 10 ends at 29, and the cursor then goes to 30.
    const int lastCol = designer.cursorCol + field.length - 1;
    paintInverse(designer.cursorRow, designer.cursorCol, static_cast<std::int16_t>(lastCol));
    // The cursor goes to the cell right of the field; a field ending in the last column
    // keeps it there.
    if (lastCol < console::SCREEN_COLS) {
        designer.cursorCol = static_cast<std::int16_t>(lastCol + 1);
    } else {
        designer.cursorCol = console::SCREEN_COLS;
        console::locate(designer.cursorRow, designer.cursorCol);
    }

    field.defaultValue = blankFilled(askText(DEFAULT_VALUE_PROMPT, field.length));
    field.necessaryFlag = flagFor(askYesNo(NECESSARY_QUESTION));
    field.numericFlag = flagFor(askYesNo(NUMERIC_QUESTION));
}

}  // namespace designer
