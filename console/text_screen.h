// The 80 x 25 colour text screen: four display pages in one display memory, a cursor per
// page, the current colours, and the console operations that write, read and switch pages.
// This is the data model only (text_screen.cpp); the terminal layer reads it to show the
// visible page.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

namespace console {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLS = 80;
inline constexpr int WINDOW_ROWS = 24;  // rows 1 to 24 scroll; row 25 never does
inline constexpr int ROW_BYTES = 160;
inline constexpr int IMAGE_BYTES = 4000;  // the shown cells of one page
inline constexpr int PAGE_BYTES = 4096;
inline constexpr int PAGE_COUNT = 4;
inline constexpr int MEMORY_BYTES = PAGE_BYTES * PAGE_COUNT;
inline constexpr int PENDING_WRAP_COL = 81;

using Where = std::source_location;

struct CursorPosition {
    int row = 1;
    int col = 1;  // 81: the last write filled column 80, a wrap is pending
};

// Timing of the tone now sounding, kept as data; the terminal layer turns bells into sound.
struct ToneState {
    std::chrono::steady_clock::time_point endsAt{};  // when the tone now playing ends
    int frequency = 0;
    unsigned bellsPending = 0;  // tone starts and bells not yet sent to the terminal
    bool silent = false;        // nothing to sound on (output not a terminal): no time taken
};

struct ConsoleState {
    std::array<std::uint8_t, MEMORY_BYTES> memory{};
    int activePage = 0;
    int visiblePage = 0;
    std::array<CursorPosition, PAGE_COUNT> cursors{};
    int foreground = 7;
    int background = 0;
    std::uint8_t attribute = 0x07;
    bool cursorVisible = false;
    int startLine = 7;
    int stopLine = 7;
    bool functionKeyLine = false;
    // While the line editor waits for a key the cursor is shown whatever cursorVisible says,
    // with the editor's shape (overwrite: the locate shape; insert: from scan line 4).
    bool editorCursorShown = false;
    int editorStartLine = 7;
    int editorStopLine = 7;
    ToneState tone;
    bool echoToStdout = false;    // standard output is not a terminal: writes go there too
    bool echoAtLineStart = true;  // the text sent there so far ends with a line end
    // What a cell of the visible page that holds the byte 0 shows on a terminal instead of a
    // blank, row by row: a character code page 437 lacks (U+00D8), or WIDE_RIGHT_HALF for the
    // right cell of a wide character on its left; 0 for a blank. Display memory keeps bytes;
    // this is how data entry shows Unicode text over a form's cells.
    std::array<char32_t, SCREEN_ROWS * SCREEN_COLS> glyphs{};
};

// The glyph of the right half of a wide character (a cell it covers, not one of its own).
inline constexpr char32_t WIDE_RIGHT_HALF = 0x110000;

// The one console state of the process.
ConsoleState& console();
// Starts over from the state at program start (tests begin each case with it).
void resetConsole();

// Byte offset of cell (row, col) of a page within display memory.
constexpr int cellOffset(int page, int row, int col) {
    return page * PAGE_BYTES + ROW_BYTES * (row - 1) + 2 * (col - 1);
}

// An optional argument of a screen operation; an absent one leaves its setting as it is.
// Every operation below that takes a Where stops with "Illegal function call" at that place
// when it refuses its arguments; but for tone's, any number given outside 0 to 255 is.
using Arg = std::optional<int>;

// Moves the cursor of the active page (row 1 to 25, or 1 to 24 while the function-key line
// is on; column 1 to 80) and sets the cursor's visibility (0 or 1) and shape (scan lines 0
// to 31). Refuses a stop line without a start line; visibility and shape set before a
// refused position stay set.
void locate(Arg row = std::nullopt, Arg col = std::nullopt, Arg cursorVisible = std::nullopt,
            Arg startLine = std::nullopt, Arg stopLine = std::nullopt,
            Where where = Where::current());
// Sets the colours of later writes (foreground 0 to 31, 16 and up blinking; background 0 to
// 15, taken as 0 to 7). Refuses a call with neither.
void setColors(Arg foreground = std::nullopt, Arg background = std::nullopt,
               Where where = Where::current());
// Writes text at the cursor of the active page in the current colours, wrapping after column
// 80 and scrolling rows 1 to 24; a text that does not fit on the rest of the row starts on
// the next one. Refuses nothing.
void write(std::string_view text);
// As write, then a line end.
void writeLine(std::string_view text);
// The character of a cell (row 1 to 25, column 1 to 80) of the active page; the byte 0
// reads as a blank. Refuses a cell off the screen.
int charAt(int row, int col, Where where = Where::current());
// The attribute of a cell of the active page. Refuses a cell off the screen.
int attrAt(int row, int col, Where where = Where::current());
// Blanks the active page in the current colours (redrawing the function-key line when it is
// on) and puts its cursor at the top left. Refuses nothing.
void clear();
// Copies the whole of page source onto page destination (both 0 to 3); the cursors stay.
// Refuses a page beyond 3.
void copyPage(int source, int destination, Where where = Where::current());
// Chooses the screen mode (only 0, the 80 x 25 colour text mode), the active page and the
// visible page (0 to 3; an active page given alone is also made visible). Refuses a call
// with no argument, another mode or a page beyond 3; never clears the screen.
void setPages(Arg mode = std::nullopt, Arg activePage = std::nullopt,
              Arg visiblePage = std::nullopt, Where where = Where::current());
// Sounds frequency (37 to 32767 Hz, 0 a pause) for duration clock ticks (18.2 a second,
// below 65536) after any tone still playing; a duration of 0 stops the tone now. A silent
// console takes no time for it. Refuses a frequency or duration out of range.
void tone(int frequency, double duration, Where where = Where::current());

// Line end at the cursor of the active page (column 1 of the next row, scrolling the text
// window at its bottom); the line editor uses it for its echo.
void lineEnd();
// Sounds the console bell, after any tone still playing.
void ringBell();
// Stops a tone still sounding (program end).
void stopTone();

}  // namespace console
