// The 80 x 25 colour text screen: four display pages in one display memory, a cursor per
// page, the current colours, and the console operations that write, read and switch pages.
// This is the data model only; the terminal layer reads it to show the visible page.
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
};

// The one console state of the process.
ConsoleState& console();
// Starts over from the state at program start (tests begin each case with it).
void resetConsole();

// Byte offset of cell (row, col) of a page within display memory.
constexpr int cellOffset(int page, int row, int col) {
    return page * PAGE_BYTES + ROW_BYTES * (row - 1) + 2 * (col - 1);
}

using Arg = std::optional<int>;

void locate(Arg row = std::nullopt, Arg col = std::nullopt, Arg cursorVisible = std::nullopt,
            Arg startLine = std::nullopt, Arg stopLine = std::nullopt,
            Where where = Where::current());
void setColors(Arg foreground = std::nullopt, Arg background = std::nullopt,
               Where where = Where::current());
void write(std::string_view text);
void writeLine(std::string_view text);
int charAt(int row, int col, Where where = Where::current());
int attrAt(int row, int col, Where where = Where::current());
void clear();
void copyPage(int source, int destination, Where where = Where::current());
void setPages(Arg mode = std::nullopt, Arg activePage = std::nullopt,
              Arg visiblePage = std::nullopt, Where where = Where::current());
void tone(int frequency, double duration, Where where = Where::current());

// Line end at the cursor of the active page (column 1 of the next row, scrolling the text
// window at its bottom); the line editor uses it for its echo.
void lineEnd();
// Sounds the console bell, after any tone still playing.
void ringBell();
// Stops a tone still sounding (program end).
void stopTone();

}  // namespace console
