// The line editor behind readLine and readItem: the typed text, the edit position, the
// insert/overwrite mode, and the echo of the text on the active page.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace console {

// The longest line the editor takes.
inline constexpr int MAX_LINE_LENGTH = 255;

// 255 bytes started in column 80 take one cell there and four more rows; the cell after
// the text (where the cursor may stand) needs no row beyond these.
inline constexpr int MAX_ECHO_ROWS = 5;

struct LineEditor {
    std::string text;  // reserved once; never longer than MAX_LINE_LENGTH
    int position = 0;  // edit position, 0 to the text length
    bool insertMode = false;
    int startCol = 1;                       // column of the text's first byte
    std::array<int, MAX_ECHO_ROWS> rows{};  // screen row of each row the echo uses
    int rowCount = 0;
    int shownLength = 0;  // bytes of the text now drawn; cells beyond are blanked on shrinking
};

enum class KeyOutcome { EDITING, ENTER, BREAK };

// Starts an empty line in overwrite mode at the cursor of the active page; a pending wrap
// (column 81) starts it at column 1 of the next row.
void startEditing(LineEditor& editor);

// Applies one KeyPress (a character byte, or 0 and a scan code) and redraws what changed.
KeyOutcome applyKey(LineEditor& editor, std::string_view key);

// Moves the cursor of the active page to the screen cell of a text offset (0 to length).
void placeCursor(const LineEditor& editor, int offset);

// The cursor the terminal shows while the editor waits, at the edit position: in overwrite
// mode with the shape of locate, in insert mode from scan line 4 to that shape's stop line.
void showEditorCursor(const LineEditor& editor);
// Back to the cursor-visible flag once the editor no longer waits.
void hideEditorCursor();

}  // namespace console
