/*
 * Applies each screen operation to one process-wide state object; character and attribute bytes go
 * into display memory, and at most a copy of the raw text goes to standard output. Arguments pass
 * through precheck and then each operation's own limits, and refuse ends the process instead of
 * returning an error. setColors prepares the attribute byte and setPages picks the page that later
 * writes and clears use. Column 81 marks a filled row whose wrap waits for the next non-empty
 * write or line end.
 */
#include "console/text_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/failure_stop.h"
#include "console/standard_output.h"
#include "console/timed_wait.h"

namespace console {

namespace {

ConsoleState theConsole;

constexpr double TICKS_PER_SECOND = 18.2;

// Callers carry on as if the value were valid after each check, so this must never return.
[[noreturn]] void refuse(const Where& where) {
    stopWithFailure(ILLEGAL_FUNCTION_CALL, where);
}

// Every numeric argument of the screen operations must lie in 0 to 255 first.
void precheck(const Arg& value, const Where& where) {
    // An absent argument passes, so callers can check optional ones without testing them first.
    if (value && (*value < 0 || *value > 255)) refuse(where);
}

// The index is unchecked here; it holds because setPages stores only pages 0 to 3.
CursorPosition& activeCursor() {
    return theConsole.cursors[theConsole.activePage];
}

// Cells lie two bytes apart in one run, and nothing here stops at the row's end, so firstCol +
// count - 1 must not exceed 80.
void fillCells(int page, int row, int firstCol, int count, std::uint8_t character,
               std::uint8_t attribute) {
    std::uint8_t* cell = &theConsole.memory[cellOffset(page, row, firstCol)];
    for (int i = 0; i < count; ++i) {
        cell[2 * i] = character;
        cell[2 * i + 1] = attribute;
    }
}

// Rows 2 to 24 of the active page move up one row; row 24 becomes blank.
void scrollTextWindow() {
    const int page = theConsole.activePage;
    std::uint8_t* top = &theConsole.memory[cellOffset(page, 1, 1)];
    // Source and destination overlap, hence memmove. It moves 160 * 23 = 3680 bytes, rows 2 to 24,
    // and so never reaches row 25, which starts at byte 3840 of the page.
    std::memmove(top, top + ROW_BYTES, static_cast<std::size_t>(ROW_BYTES * (WINDOW_ROWS - 1)));
    fillCells(page, WINDOW_ROWS, 1, SCREEN_COLS, ' ', theConsole.attribute);
}

// Sends the text as given: wraps made on the screen add no line end to standard output, only
// writeLine does.
void echo(std::string_view text) {
    if (theConsole.echoToStdout && !text.empty()) {
        writeStandardOutput(text);
        theConsole.echoAtLineStart = text.back() == '\n';
    }
}

// Row 25 while the function-key-line flag is on: the numbers 1 to 10, eight columns each.
void drawFunctionKeyLine(int page) {
    fillCells(page, SCREEN_ROWS, 1, SCREEN_COLS, ' ', theConsole.attribute);
    for (int key = 1; key <= 10; ++key) {
        // Key 1 starts at column 1 and key 10 at 1 + 8 * 9 = 73, so its two digits take columns 73
        // and 74.
        const int col = 1 + 8 * (key - 1);
        char label[3];
        const int n = std::snprintf(label, sizeof label, "%d", key);
        for (int i = 0; i < n; ++i) {
            // Only the character byte is replaced; the attribute stays as fillCells set it.
            theConsole.memory[cellOffset(page, SCREEN_ROWS, col + i)] =
                static_cast<std::uint8_t>(label[i]);
        }
    }
}

}  // namespace

ConsoleState& console() {
    return theConsole;
}

// Assigns over the same object, so references obtained from console() stay valid. Display memory
// becomes zero bytes, not blanks.
void resetConsole() {
    theConsole = ConsoleState{};
}

void lineEnd() {
    CursorPosition& cursor = activeCursor();
    cursor.col = 1;
    // Row 25 does not scroll, so leaving it lands on row 24, which the scroll has just emptied;
    // the text on row 25 stays.
    if (cursor.row == SCREEN_ROWS) {
        cursor.row = WINDOW_ROWS;
        scrollTextWindow();
    } else if (cursor.row == WINDOW_ROWS) {
        scrollTextWindow();
    } else {
        ++cursor.row;
    }
}

void locate(Arg row, Arg col, Arg cursorVisible, Arg startLine, Arg stopLine, Where where) {
    // All arguments are checked before anything is stored, so a 300 anywhere changes nothing,
    // while a row of 0 passes here and is refused only after visibility and shape are set.
    for (const Arg& value : {row, col, cursorVisible, startLine, stopLine}) precheck(value, where);
    if (stopLine && !startLine) refuse(where);

    // Visibility and shape take effect even when the position is then refused.
    if (cursorVisible) {
        if (*cursorVisible > 1) refuse(where);
        theConsole.cursorVisible = *cursorVisible == 1;
    }
    if (startLine) {
        const int stop = stopLine ? *stopLine : *startLine;
        if (*startLine > 31 || stop > 31) refuse(where);
        theConsole.startLine = *startLine;
        theConsole.stopLine = stop;
    }

    CursorPosition& cursor = activeCursor();
    if (row) {
        const int lastRow = theConsole.functionKeyLine ? WINDOW_ROWS : SCREEN_ROWS;
        if (*row < 1 || *row > lastRow) refuse(where);
    }
    // Row and column are both checked before either is stored, so a bad column cannot leave the
    // cursor half moved.
    if (col && (*col < 1 || *col > SCREEN_COLS)) refuse(where);
    if (row) cursor.row = *row;
    if (col) cursor.col = *col;
}

void setColors(Arg foreground, Arg background, Where where) {
    if (!foreground && !background) refuse(where);
    precheck(foreground, where);
    precheck(background, where);
    if (foreground && *foreground > 31) refuse(where);
    if (background && *background > 15) refuse(where);
    if (foreground) theConsole.foreground = *foreground;
    if (background) theConsole.background = *background;
    const int f = theConsole.foreground;
    const int b = theConsole.background;
    // Bits 0 to 3 hold the foreground, 4 to 6 the background, 7 the blink. Foreground 20 on 0
    // gives 4 + 128 = 0x84; 15 on 12 gives (4 << 4) + 15 = 0x4F.
    theConsole.attribute =
        static_cast<std::uint8_t>(((b & 7) << 4) + (f & 15) + (f >= 16 ? 128 : 0));
}

void write(std::string_view text) {
    if (text.empty()) return;
    echo(text);
    CursorPosition& cursor = activeCursor();
    const int length = static_cast<int>(text.size());
    // Fit test: a text that does not fit on the rest of the row starts on the next one.
    if (length > SCREEN_COLS - (cursor.col - 1) && cursor.col != 1) lineEnd();

    const int page = theConsole.activePage;
    const std::uint8_t attribute = theConsole.attribute;
    int done = 0;
    while (done < length) {
        // True only after this loop has filled a row: a cursor already at 81 on entry has no room
        // left, so the fit test has moved it on.
        if (cursor.col == PENDING_WRAP_COL) lineEnd();
        const int count = std::min(PENDING_WRAP_COL - cursor.col, length - done);
        std::uint8_t* cell = &theConsole.memory[cellOffset(page, cursor.row, cursor.col)];
        for (int i = 0; i < count; ++i) {
            cell[2 * i] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(done + i)]);
            cell[2 * i + 1] = attribute;
        }
        cursor.col += count;
        done += count;
    }
}

// A text that exactly fills its row leaves the cursor at 81, and lineEnd then moves down once, so
// no empty row follows.
void writeLine(std::string_view text) {
    write(text);
    echo("\n");
    lineEnd();
}

int charAt(int row, int col, Where where) {
    precheck(row, where);
    precheck(col, where);
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) refuse(where);
    const int code = theConsole.memory[cellOffset(theConsole.activePage, row, col)];
    return code == 0 ? ' ' : code;
}

int attrAt(int row, int col, Where where) {
    precheck(row, where);
    precheck(col, where);
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) refuse(where);
    return theConsole.memory[cellOffset(theConsole.activePage, row, col) + 1];
}

void clear() {
    const int page = theConsole.activePage;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        fillCells(page, row, 1, SCREEN_COLS, ' ', theConsole.attribute);
    }
    if (theConsole.functionKeyLine) drawFunctionKeyLine(page);
    activeCursor() = CursorPosition{1, 1};
}

void copyPage(int source, int destination, Where where) {
    precheck(source, where);
    precheck(destination, where);
    if (source >= PAGE_COUNT || destination >= PAGE_COUNT) refuse(where);
    // memcpy must not be given overlapping ranges, so a page copied onto itself returns here.
    if (source == destination) return;
    std::memcpy(&theConsole.memory[static_cast<std::size_t>(destination * PAGE_BYTES)],
                &theConsole.memory[static_cast<std::size_t>(source * PAGE_BYTES)], PAGE_BYTES);
}

void setPages(Arg mode, Arg activePage, Arg visiblePage, Where where) {
    if (!mode && !activePage && !visiblePage) refuse(where);
    precheck(mode, where);
    precheck(activePage, where);
    precheck(visiblePage, where);
    // The checks all come before the first assignment, so a refused call leaves both pages
    // unchanged.
    if (mode && *mode != 0) refuse(where);  // only the 80 x 25 colour text mode exists
    if (activePage && *activePage >= PAGE_COUNT) refuse(where);
    if (visiblePage && *visiblePage >= PAGE_COUNT) refuse(where);
    // The display is always in the one text mode, so no mode change ever clears it.
    if (activePage) {
        theConsole.activePage = *activePage;
        theConsole.visiblePage = visiblePage ? *visiblePage : *activePage;
    } else if (visiblePage) {
        theConsole.visiblePage = *visiblePage;
    }
}

void tone(int frequency, double duration, Where where) {
    if (frequency != 0 && (frequency < 37 || frequency > 32767)) refuse(where);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(duration >= 0.0 && duration < 65536.0)) refuse(where);
    ToneState& toneState = theConsole.tone;
    // Handled before the wait, so a zero duration cuts the current tone short.
    if (duration == 0.0) {
        stopTone();
        return;
    }
    if (!toneState.silent) {
        waitUntil(toneState.endsAt);
        const auto length = std::chrono::duration<double>(duration / TICKS_PER_SECOND);
        toneState.endsAt = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(length);
    }
    toneState.frequency = frequency;
    // A pause takes up time but queues no bell.
    if (frequency != 0) ++toneState.bellsPending;
}

void ringBell() {
    if (!theConsole.tone.silent) waitUntil(theConsole.tone.endsAt);
    ++theConsole.tone.bellsPending;
}

// Moving the end to now leaves a later tone or bell nothing to wait for; bells already pending
// stay counted.
void stopTone() {
    theConsole.tone.endsAt = std::chrono::steady_clock::now();
    theConsole.tone.frequency = 0;
}

}  // namespace console
