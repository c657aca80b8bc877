/*
 * Turns each key into an Action and applies it to the text, edit position and insert mode held in
 * a LineEditor. Edits that change the text end in redrawFrom, which writes the affected cells
 * straight into the screen memory of the active page. startEditing has to run first, because it
 * fixes the start column and first row from which later cell positions are computed. applyKey does
 * not leave the cursor at the edit position, so the caller follows it with showEditorCursor or
 * placeCursor.
 */
#include "console/line_editor.h"

#include <algorithm>
#include <cstdint>

#include "console/key_codes.h"
#include "console/text_screen.h"

namespace console {

namespace {

constexpr int TAB_WIDTH = 8;
constexpr int INSERT_START_LINE = 4;

enum class Action {
    TYPE,
    ENTER,
    BACKSPACE,
    DELETE,
    LEFT,
    RIGHT,
    HOME,
    END,
    WORD_LEFT,
    WORD_RIGHT,
    CUT_TO_END,
    CLEAR,
    TAB,
    TOGGLE_INSERT,
    BREAK,
    TOGGLE_KEY_LINE,
    LINE_FEED,  // ignored, but ends insert mode
    IGNORED,
    BELL,
};

// Gives the control code of a key: 'A' is 64 + 1, so ctrl('A') is 1, and ctrl('[') is 27, the Esc
// code. It is constexpr so that the results can be case labels.
constexpr int ctrl(char letter) {
    return letter - '@';
}

Action extendedAction(int scanCode) {
    switch (scanCode) {
        case SCAN_HOME:
            return Action::HOME;
        case SCAN_LEFT:
            return Action::LEFT;
        case SCAN_RIGHT:
            return Action::RIGHT;
        case SCAN_END:
            return Action::END;
        case SCAN_INS:
            return Action::TOGGLE_INSERT;
        case SCAN_DEL:
            return Action::DELETE;
        case SCAN_CTRL_LEFT:
            return Action::WORD_LEFT;
        case SCAN_CTRL_RIGHT:
            return Action::WORD_RIGHT;
        case SCAN_CTRL_END:
            return Action::CUT_TO_END;
        case SCAN_F11:
        case SCAN_F12:
            return Action::IGNORED;
        default:
            // The function keys F1 to F10 are tested as one range, so their scan codes must stay
            // contiguous; other unknown scan codes ring the bell.
            return scanCode >= SCAN_F1 && scanCode <= SCAN_F10 ? Action::IGNORED : Action::BELL;
    }
}

Action characterAction(int code) {
    // Bytes 128 to 255 count as typed characters too, which works because actionOf passes the code
    // as a non-negative number.
    if (code >= ' ') return Action::TYPE;
    switch (code) {
        // These control codes have no editing function and are stored in the text like letters,
        // one byte and one cell each.
        case ctrl('A'):
        case ctrl('D'):
        case ctrl('O'):
        case ctrl('P'):
        case ctrl('Q'):
        case ctrl('S'):
        case ctrl('V'):
        case ctrl('W'):
        case ctrl('X'):
        case ctrl('Y'):
        case ctrl('Z'):
            return Action::TYPE;
        case ctrl('B'):
            return Action::WORD_LEFT;
        case ctrl('C'):
            return Action::BREAK;
        case ctrl('E'):
            return Action::CUT_TO_END;
        case ctrl('F'):
            return Action::WORD_RIGHT;
        case ctrl('H'):
            return Action::BACKSPACE;
        case ctrl('I'):
            return Action::TAB;
        case ctrl('J'):
            return Action::LINE_FEED;
        case ctrl('K'):
            return Action::HOME;
        case ctrl('M'):
            return Action::ENTER;
        case ctrl('N'):
            return Action::END;
        case ctrl('R'):
            return Action::TOGGLE_INSERT;
        case ctrl('T'):
            return Action::TOGGLE_KEY_LINE;
        case ctrl('U'):
        case ctrl('['):
            return Action::CLEAR;
        case ctrl('\\'):
            return Action::RIGHT;
        case ctrl(']'):
            return Action::LEFT;
        default:
            // Reached by the codes 7, 12, 30 and 31, the control codes left over from the cases
            // above.
            return Action::BELL;
    }
}

Action actionOf(std::string_view key) {
    if (key.empty()) return Action::IGNORED;
    // Where char is signed, a byte such as 0x80 would be negative without this cast and would miss
    // the test for typed characters.
    const int first = static_cast<unsigned char>(key[0]);
    if (first == 0) {
        return key.size() == 2 ? extendedAction(static_cast<unsigned char>(key[1]))
                               : Action::IGNORED;
    }
    return characterAction(first);
}

// Home, Backspace, Del, Tab and typed characters are absent here, so insert mode survives them.
bool endsInsertMode(Action action) {
    switch (action) {
        case Action::ENTER:
        case Action::CLEAR:
        case Action::LEFT:
        case Action::RIGHT:
        case Action::END:
        case Action::WORD_LEFT:
        case Action::WORD_RIGHT:
        case Action::CUT_TO_END:
        case Action::LINE_FEED:
            return true;
        default:
            return false;
    }
}

// Plain ASCII ranges, independent of the locale: an underscore or a byte above 127 separates
// words.
bool isWordByte(char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

int length(const LineEditor& editor) {
    return static_cast<int>(editor.text.size());
}

// Which row of the echo, and which column, a text offset falls on.
int echoRowOf(const LineEditor& editor, int offset) {
    // With startCol 75, offset 5 is (74 + 5) / 80 = 0, still the first row in column 80, while
    // offset 6 gives row 1, column 1.
    return (editor.startCol - 1 + offset) / SCREEN_COLS;
}
int echoColOf(const LineEditor& editor, int offset) {
    return (editor.startCol - 1 + offset) % SCREEN_COLS + 1;
}

CursorPosition& activeCursor() {
    return console().cursors[console().activePage];
}

// One more row for the echo, below the last one, scrolling the text window at its bottom.
void addEchoRow(LineEditor& editor) {
    CursorPosition& cursor = activeCursor();
    const int lastRow = editor.rows[editor.rowCount - 1];
    // lineEnd works from the cursor, so the cursor is first put on the last echo row, wherever the
    // edit position is. The reference then shows the row where lineEnd left it.
    cursor.row = lastRow;
    lineEnd();
    if (lastRow >= WINDOW_ROWS) {
        // Rows 1 to 24 moved up by one; row 25 stays.
        for (int i = 0; i < editor.rowCount; ++i) {
            if (editor.rows[i] <= WINDOW_ROWS) --editor.rows[i];
        }
    }
    // There is no bounds check on rows: it holds because typeBytes caps the text. The worst case,
    // 255 bytes from column 80, ends on echo row (79 + 255) / 80 = 4, the fifth entry.
    editor.rows[editor.rowCount++] = cursor.row;
}

// Stores the byte as it is, without moving the cursor, so a control code fills a cell instead of
// acting on the screen. The echo row of the offset must already exist.
void putCell(const LineEditor& editor, int offset, char byte) {
    ConsoleState& state = console();
    const int row = editor.rows[echoRowOf(editor, offset)];
    std::uint8_t* cell =
        &state.memory[cellOffset(state.activePage, row, echoColOf(editor, offset))];
    cell[0] = static_cast<std::uint8_t>(byte);
    cell[1] = state.attribute;
}

// Draws the text from offset `from` on and blanks the cells it no longer covers. The echo
// always has a row for the cell after the text, where the cursor stands at the end.
void redrawFrom(LineEditor& editor, int from) {
    const int end = length(editor);
    while (editor.rowCount <= echoRowOf(editor, end)) addEchoRow(editor);
    for (int i = from; i < end; ++i) putCell(editor, i, editor.text[static_cast<std::size_t>(i)]);
    // Runs only when the text has shrunk. Deleting one of six bytes gives end 5 and shownLength 6,
    // so just offset 5 is blanked.
    for (int i = std::max(from, end); i < editor.shownLength; ++i) putCell(editor, i, ' ');
    editor.shownLength = end;
}

// Types count copies of a byte at the edit position; false (bell, nothing changed) when the
// text would grow beyond its limit.
bool typeBytes(LineEditor& editor, char byte, int count) {
    const int position = editor.position;
    // Overwriting lengthens the text only by what passes its end, so a full line of 255 bytes can
    // still be overwritten inside.
    const int newLength =
        editor.insertMode ? length(editor) + count : std::max(length(editor), position + count);
    // The whole count is refused, never cut to fit: Tab at position 250 asks for six blanks, which
    // would make 256.
    if (newLength > MAX_LINE_LENGTH) {
        ringBell();
        return false;
    }
    const auto at = static_cast<std::size_t>(position);
    const auto n = static_cast<std::size_t>(count);
    if (editor.insertMode) {
        editor.text.insert(at, n, byte);
    } else {
        // Near the end, the bytes that remain are replaced and the rest is appended. Eight blanks
        // at position 8 of a 10-byte text replace two bytes and leave 16.
        editor.text.replace(at, std::min(n, editor.text.size() - at), n, byte);
    }
    editor.position += count;
    redrawFrom(editor, position);
    return true;
}

// Leaves the edit position alone; a caller deleting to the left of it has to move it first.
void removeByte(LineEditor& editor, int offset) {
    editor.text.erase(static_cast<std::size_t>(offset), 1);
    redrawFrom(editor, offset);
}

// Skips separators first and then the word, so it lands on a word's first byte: in "ONE TWO-THREE"
// it goes from 13 to 8, then to 4.
int wordLeft(const LineEditor& editor) {
    int p = editor.position;
    while (p > 0 && !isWordByte(editor.text[static_cast<std::size_t>(p - 1)])) --p;
    while (p > 0 && isWordByte(editor.text[static_cast<std::size_t>(p - 1)])) --p;
    return p;
}

// Leaves the current word and then the separators: in "ONE, TWO" it goes from 0 over 3 to 5. With
// no further word it stops at the text length.
int wordRight(const LineEditor& editor) {
    const int end = length(editor);
    int p = editor.position;
    while (p < end && isWordByte(editor.text[static_cast<std::size_t>(p)])) ++p;
    while (p < end && !isWordByte(editor.text[static_cast<std::size_t>(p)])) ++p;
    return p;
}

}  // namespace

void startEditing(LineEditor& editor) {
    editor.text.clear();
    editor.text.reserve(MAX_LINE_LENGTH);
    editor.position = 0;
    editor.insertMode = false;
    editor.shownLength = 0;
    CursorPosition& cursor = activeCursor();
    // Must come before startCol is read: column 81 would put offset 0 on echo row 1, which has no
    // entry yet.
    if (cursor.col == PENDING_WRAP_COL) lineEnd();
    editor.startCol = cursor.col;
    editor.rows[0] = cursor.row;
    editor.rowCount = 1;
}

void placeCursor(const LineEditor& editor, int offset) {
    CursorPosition& cursor = activeCursor();
    // The offset may equal the text length, because redrawFrom keeps a row for the cell after the
    // text.
    cursor.row = editor.rows[echoRowOf(editor, offset)];
    cursor.col = echoColOf(editor, offset);
}

void showEditorCursor(const LineEditor& editor) {
    ConsoleState& state = console();
    state.editorCursorShown = true;
    // The editor's shape has its own fields, so insert mode leaves the start line set by locate
    // untouched.
    state.editorStartLine = editor.insertMode ? INSERT_START_LINE : state.startLine;
    state.editorStopLine = state.stopLine;
    placeCursor(editor, editor.position);
}

void hideEditorCursor() {
    console().editorCursorShown = false;
}

KeyOutcome applyKey(LineEditor& editor, std::string_view key) {
    const Action action = actionOf(key);
    switch (action) {
        case Action::TYPE:
            typeBytes(editor, key[0], 1);
            break;
        case Action::ENTER:
            // Enter returns before the common test at the end, so it clears the mode itself.
            editor.insertMode = false;
            return KeyOutcome::ENTER;
        case Action::BACKSPACE:
            if (editor.position > 0) {
                // Moved first, so that the position is the offset of the byte being removed. At
                // position 0 the other branch removes the first byte and the position stays.
                --editor.position;
                removeByte(editor, editor.position);
            } else if (length(editor) > 0) {
                removeByte(editor, 0);
            }
            break;
        case Action::DELETE:
            if (editor.position < length(editor)) removeByte(editor, editor.position);
            break;
        case Action::LEFT:
            if (editor.position > 0) --editor.position;
            break;
        case Action::RIGHT:
            // At the end of the text Right types a blank, and so it can fail at the length limit
            // like any typed byte.
            if (editor.position < length(editor)) {
                ++editor.position;
            } else if (!typeBytes(editor, ' ', 1)) {
                return KeyOutcome::EDITING;  // at the limit nothing changes, not even the mode
            }
            break;
        case Action::HOME:
            editor.position = 0;
            break;
        case Action::END:
            editor.position = length(editor);
            break;
        case Action::WORD_LEFT:
            editor.position = wordLeft(editor);
            break;
        case Action::WORD_RIGHT:
            editor.position = wordRight(editor);
            break;
        case Action::CUT_TO_END:
            // This can only shorten the text, since the position never exceeds its length.
            editor.text.resize(static_cast<std::size_t>(editor.position));
            redrawFrom(editor, editor.position);
            break;
        case Action::CLEAR:
            editor.text.clear();
            editor.position = 0;
            // shownLength still has the old length here, so drawing the empty text from 0 blanks
            // all its cells. The echo rows already taken are kept.
            redrawFrom(editor, 0);
            break;
        case Action::TAB:
            // Tab stops count from the start of the text, not from screen column 1: position 3
            // takes five blanks, position 8 takes eight.
            typeBytes(editor, ' ', TAB_WIDTH - editor.position % TAB_WIDTH);
            break;
        case Action::TOGGLE_INSERT:
            editor.insertMode = !editor.insertMode;
            break;
        case Action::BREAK:
            return KeyOutcome::BREAK;
        case Action::TOGGLE_KEY_LINE:
            console().functionKeyLine = !console().functionKeyLine;
            break;
        case Action::LINE_FEED:
        case Action::IGNORED:
            break;
        case Action::BELL:
            ringBell();
            break;
    }
    // Tested after the action, so the key itself still works in the mode it was pressed in.
    if (endsInsertMode(action)) editor.insertMode = false;
    return KeyOutcome::EDITING;
}

}  // namespace console
