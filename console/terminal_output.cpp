#include "console/terminal_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/cga_palette.h"
#include "console/cp437.h"
#include "console/utf8.h"

namespace console {

namespace {

constexpr int STYLE_BLINKING_BLOCK = 1;
constexpr int STYLE_BLINKING_UNDERLINE = 3;
// From this start line on the cursor covers the bottom of the cell only: an underline.
constexpr int UNDERLINE_FROM_LINE = 5;

// Below this many cells to change, erasing the whole terminal first is not worth trying.
constexpr int ERASE_ALL_FROM_CELLS = 2 * SCREEN_COLS;

// Character | attribute << 8 of every cell the refresh is to show, row by row.
using Cells = std::array<std::int32_t, SCREEN_ROWS * SCREEN_COLS>;

int foregroundOf(int attribute) {
    return attribute & 0x0F;
}
int backgroundOf(int attribute) {
    return (attribute >> 4) & 0x07;
}
bool blinks(int attribute) {
    return (attribute & 0x80) != 0;
}

// A cell that shows a glyph of ConsoleState::glyphs: this bit, its attribute << 21 and the
// code point (or WIDE_RIGHT_HALF).
constexpr std::int32_t GLYPH_CELL = 1 << 30;

bool isGlyphCell(std::int32_t value) {
    return value >= 0 && (value & GLYPH_CELL) != 0;
}
char32_t glyphOfCell(std::int32_t value) {
    return static_cast<char32_t>(value & 0x1FFFFF);
}
bool isRightHalf(std::int32_t value) {
    return isGlyphCell(value) && glyphOfCell(value) == WIDE_RIGHT_HALF;
}
int attributeOf(std::int32_t value) {
    return isGlyphCell(value) ? (value >> 21) & 0xFF : value >> 8;
}
std::uint8_t characterOf(std::int32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
bool isBlank(std::int32_t value) {
    return !isGlyphCell(value) && characterOf(value) == ' ';
}
// Blanks that erasing can make. Erased cells take the pen's background (and, in some terminals,
// its foreground, which a blank does not show); terminals differ on keeping blink, so blinking
// blanks are always written.
bool erasable(std::int32_t value) {
    return isBlank(value) && !blinks(attributeOf(value));
}
// The byte 0 shows as a blank, the same as 20h; cells are compared by what they show.
std::int32_t shownValue(std::int32_t value) {
    return characterOf(value) == 0 ? (value | ' ') : value;
}

void appendNumber(std::string& out, int number) {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%d", number);
    out.append(digits, static_cast<std::size_t>(n));
}

// CSI, the number unless it is the default 1, and the final byte.
std::string csi(int number, char final) {
    std::string out = "\x1b[";
    if (number != 1) appendNumber(out, number);
    out += final;
    return out;
}

void appendColour(std::string& out, ColourDepth depth, int colour, bool background) {
    if (!out.empty() && out.back() != '[') out += ';';
    if (depth == ColourDepth::TrueColour) {
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, CGA_PALETTE[colour].red);
        out += ';';
        appendNumber(out, CGA_PALETTE[colour].green);
        out += ';';
        appendNumber(out, CGA_PALETTE[colour].blue);
    } else {
        appendNumber(out, ANSI_FOREGROUND[colour] + (background ? 10 : 0));
    }
}

void appendCode(std::string& out, const char* code) {
    if (out.back() != '[') out += ';';
    out += code;
}

// The SGR sequence begun with sgr ended by the whole pen of attribute: blink when bit 7 is set,
// the foreground, the background (0 to 7).
std::string wholePen(std::string sgr, int attribute, ColourDepth depth) {
    if (blinks(attribute)) appendCode(sgr, "5");
    appendColour(sgr, depth, foregroundOf(attribute), false);
    appendColour(sgr, depth, backgroundOf(attribute), true);
    sgr += 'm';
    return sgr;
}

// Sets the pen in use to that of attribute, naming only what changes.
void setPen(std::string& out, TerminalView& view, int attribute) {
    out += penChange(view.pen, attribute, view.depth);
    view.pen = attribute;
}

std::string cursorPosition(int row, int col) {
    std::string cup = "\x1b[";
    if (row != 1) appendNumber(cup, row);
    if (col != 1) {
        cup += ';';
        appendNumber(cup, col);
    }
    cup += 'H';
    return cup;
}

// The glyph of a character byte in UTF-8: never a control character.
std::string_view glyphOf(std::uint8_t character, char (&buffer)[UTF8_MAX_BYTES]) {
    return {buffer, encodeUtf8(cp437Glyph(character), buffer)};
}

std::size_t cellIndex(int row, int col) {
    return static_cast<std::size_t>((row - 1) * SCREEN_COLS + (col - 1));
}

// What one refresh brings the terminal to, and the part of the screen the terminal shows.
struct Goal {
    Cells cells;
    int rows;
    int cols;
};

bool cellDone(const TerminalView& view, const Goal& goal, int row, int col) {
    const std::size_t i = cellIndex(row, col);
    return view.cells[i] == goal.cells[i];
}

// The cells [from, to) of a row written again as they stand, when each shows what the goal
// wants in the pen in use, and the glyphs come to fewer bytes than limit; false otherwise.
bool writeAgain(const TerminalView& view, const Goal& goal, int row, int from, int to,
                std::size_t limit, std::string& out) {
    out.clear();
    for (int col = from; col < to; ++col) {
        const std::int32_t value = view.cells[cellIndex(row, col)];
        if (!cellDone(view, goal, row, col) || attributeOf(value) != view.pen ||
            isGlyphCell(value)) {
            return false;
        }
        char buffer[UTF8_MAX_BYTES];
        out += glyphOf(characterOf(value), buffer);
        if (out.size() >= limit) return false;
    }
    return true;
}

// Forward along the row from column from to col: cursor-forward, or the cells between written
// again when that is shorter.
std::string forward(const TerminalView& view, const Goal& goal, int row, int from, int col) {
    std::string best = csi(col - from, 'C');
    std::string again;
    if (writeAgain(view, goal, row, from, col, best.size(), again)) best = again;
    return best;
}

// Along the row from column from (0 when the terminal waits to wrap) to col.
std::string alongRow(const TerminalView& view, const Goal& goal, int row, int from, int col) {
    if (from == col) return "";
    std::string best = csi(col, 'G');
    const auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    std::string fromLineStart = "\r";
    if (col > 1) fromLineStart += forward(view, goal, row, 1, col);
    consider(std::move(fromLineStart));
    if (from > 0 && col > from) consider(forward(view, goal, row, from, col));
    if (from > 0 && col < from) {
        consider(std::string(static_cast<std::size_t>(from - col), '\b'));
        consider(csi(from - col, 'D'));
    }
    return best;
}

// One row down and one row up, in the same column (never used where they would scroll).
constexpr std::string_view INDEX = "\033D";
constexpr std::string_view REVERSE_INDEX = "\033M";

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The cheapest way to move the cursor to (row, col): a cursor position, or up or down (CUU,
// CUD, VPA, index or reverse index) and then along the row (CR, BS, CUF, CUB, CHA, or the
// cells on the way written again). Line feeds are used only after a carriage return or in
// column 1, where they land in column 1 whether or not the terminal's output adds a CR.
std::string cheapestMove(const TerminalView& view, const Goal& goal, int row, int col) {
    if (view.cursorRow == row && view.cursorCol == col) return "";
    std::string best = cursorPosition(row, col);
    if (view.cursorRow <= 0) return best;
    const auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    const int down = row - view.cursorRow;
    const std::string along = alongRow(view, goal, row, view.cursorCol, col);
    if (down == 0) {
        consider(along);
    } else {
        consider(csi(row, 'd') + along);
        if (down > 0) {
            consider(csi(down, 'B') + along);
            consider(repeated(INDEX, down) + along);
            std::string feeds = view.cursorCol == 1 ? "" : "\r";
            feeds.append(static_cast<std::size_t>(down), '\n');
            consider(feeds + alongRow(view, goal, row, 1, col));
        } else {
            consider(csi(-down, 'A') + along);
            consider(repeated(REVERSE_INDEX, -down) + along);
        }
    }
    return best;
}

void moveTo(std::string& out, TerminalView& view, const Goal& goal, int row, int col) {
    out += cheapestMove(view, goal, row, col);
    view.cursorRow = row;
    view.cursorCol = col;
}

// After the cursor has gone past col: the next column, or 0 when the terminal waits to wrap.
void advanceCursor(TerminalView& view, int col) {
    view.cursorCol = col >= view.cols ? 0 : col + 1;
}

// Writes the cell at the cursor; a wide glyph (whose right half the goal has next) covers
// that cell too. A cell written over one half of a wide glyph leaves the other half unknown.
void writeCell(std::string& out, TerminalView& view, const Goal& goal, int row, int col,
               std::int32_t value) {
    setPen(out, view, attributeOf(value));
    char buffer[UTF8_MAX_BYTES];
    const std::size_t at = cellIndex(row, col);
    if (isRightHalf(view.cells[at]) && col > 1) view.cells[at - 1] = UNKNOWN_CELL;
    if (col < SCREEN_COLS && isRightHalf(view.cells[at + 1])) view.cells[at + 1] = UNKNOWN_CELL;
    if (isGlyphCell(value)) {
        out.append(buffer, encodeUtf8(glyphOfCell(value), buffer));
    } else {
        out += glyphOf(characterOf(value), buffer);
    }
    view.cells[at] = value;
    if (col < goal.cols && isGlyphCell(value) && isRightHalf(goal.cells[at + 1])) {
        view.cells[at + 1] = goal.cells[at + 1];
        ++col;
    }
    advanceCursor(view, col);
}

// Each cell of [from, to] that is not yet as wanted, one by one.
void writeCells(std::string& out, TerminalView& view, const Goal& goal, int row, int from, int to) {
    for (int col = from; col <= to; ++col) {
        if (cellDone(view, goal, row, col)) continue;
        moveTo(out, view, goal, row, col);
        writeCell(out, view, goal, row, col, goal.cells[cellIndex(row, col)]);
    }
}

// Erases the cells [from, to] of a row to blanks in the attribute, with the cursor left at
// from: EL when they reach the terminal's right edge, else ECH, which never goes beyond them.
void eraseCells(std::string& out, TerminalView& view, const Goal& goal, int row, int from, int to,
                int attribute) {
    moveTo(out, view, goal, row, from);
    setPen(out, view, attribute);
    out += to == view.cols ? std::string("\x1b[K") : csi(to - from + 1, 'X');
    for (int col = from; col <= to; ++col) view.cells[cellIndex(row, col)] = ' ' | attribute << 8;
}

// Writes the cell at from and has the terminal repeat it up to to.
void repeatCell(std::string& out, TerminalView& view, const Goal& goal, int row, int from, int to) {
    moveTo(out, view, goal, row, from);
    writeCell(out, view, goal, row, from, goal.cells[cellIndex(row, from)]);
    out += csi(to - from, 'b');
    for (int col = from + 1; col <= to; ++col) {
        view.cells[cellIndex(row, col)] = goal.cells[cellIndex(row, col)];
    }
    advanceCursor(view, to);
}

bool repeatable(std::int32_t value) {
    return !isGlyphCell(value) && characterOf(value) >= 0x20 && characterOf(value) < 0x7F;
}

struct Attempt {
    std::string out;
    TerminalView view;
};

// A run of equal wanted cells [from, to] that starts with a cell to change: written one by one,
// erased (blanks), or repeated (ASCII, where the terminal can), whichever costs least with the
// move to the next cell to change on the row.
void writeRun(std::string& out, TerminalView& view, const Goal& goal, int row, int from, int to) {
    const std::int32_t value = goal.cells[cellIndex(row, from)];
    int lastToChange = to;
    while (cellDone(view, goal, row, lastToChange)) --lastToChange;
    int next = to + 1;
    while (next <= goal.cols && cellDone(view, goal, row, next)) ++next;

    Attempt best;
    std::size_t bestCost = SIZE_MAX;
    const auto attempt = [&](auto&& how) {
        Attempt trial{{}, view};
        how(trial.out, trial.view);
        std::size_t cost = trial.out.size();
        if (next <= goal.cols) cost += cheapestMove(trial.view, goal, row, next).size();
        if (cost < bestCost) {
            bestCost = cost;
            best = std::move(trial);
        }
    };
    attempt([&](std::string& o, TerminalView& v) { writeCells(o, v, goal, row, from, to); });
    for (const int end : {lastToChange, to}) {
        if (erasable(value)) {
            attempt([&](std::string& o, TerminalView& v) {
                eraseCells(o, v, goal, row, from, end, attributeOf(value));
            });
        }
        if (view.repeatsCharacters && repeatable(value) && end > from) {
            attempt(
                [&](std::string& o, TerminalView& v) { repeatCell(o, v, goal, row, from, end); });
        }
    }
    out += best.out;
    view = std::move(best.view);
}

void writeRow(std::string& out, TerminalView& view, const Goal& goal, int row) {
    for (int col = 1; col <= goal.cols;) {
        if (cellDone(view, goal, row, col)) {
            ++col;
            continue;
        }
        // The right half of a wide glyph comes with its left.
        if (isRightHalf(goal.cells[cellIndex(row, col)]) && col > 1) --col;
        const std::int32_t value = goal.cells[cellIndex(row, col)];
        int end = col;
        while (end < goal.cols && goal.cells[cellIndex(row, end + 1)] == value) ++end;
        if (end > col) {
            writeRun(out, view, goal, row, col, end);
        } else {
            moveTo(out, view, goal, row, col);
            writeCell(out, view, goal, row, col, value);
            if (col < goal.cols && isRightHalf(goal.cells[cellIndex(row, col + 1)])) ++end;
        }
        col = end + 1;
    }
}

void writeScreen(std::string& out, TerminalView& view, const Goal& goal) {
    for (int row = 1; row <= goal.rows; ++row) writeRow(out, view, goal, row);
}

// The commonest blank attribute that erasing can make, among the cells to show.
int commonErasable(const Goal& goal) {
    std::array<int, 256> counts{};
    for (int row = 1; row <= goal.rows; ++row) {
        for (int col = 1; col <= goal.cols; ++col) {
            const std::int32_t value = goal.cells[cellIndex(row, col)];
            if (erasable(value)) ++counts[static_cast<std::size_t>(attributeOf(value))];
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end());
    return *most == 0 ? -1 : static_cast<int>(most - counts.begin());
}

// Brings every cell up to date: cell by cell, or after erasing the whole terminal in the
// commonest blank attribute when that is shorter. Erasing the whole terminal is exact only
// when the terminal shows no more than the screen.
void writeChanges(std::string& out, TerminalView& view, const Goal& goal) {
    int toChange = 0;
    for (int row = 1; row <= goal.rows; ++row) {
        for (int col = 1; col <= goal.cols; ++col)
            toChange += cellDone(view, goal, row, col) ? 0 : 1;
    }
    const int blank = commonErasable(goal);
    const bool terminalIsScreen = view.rows <= SCREEN_ROWS && view.cols <= SCREEN_COLS;
    if (toChange < ERASE_ALL_FROM_CELLS || blank < 0 || !terminalIsScreen) {
        writeScreen(out, view, goal);
        return;
    }
    Attempt erased{{}, view};
    setPen(erased.out, erased.view, blank);
    const bool home = view.cursorRow == 1 && view.cursorCol == 1;
    erased.out += home ? "\x1b[J" : "\x1b[2J";
    erased.view.cells.fill(' ' | blank << 8);
    writeScreen(erased.out, erased.view, goal);

    Attempt direct{{}, view};
    writeScreen(direct.out, direct.view, goal);
    Attempt& best = erased.out.size() < direct.out.size() ? erased : direct;
    out += best.out;
    view = std::move(best.view);
}

void placeCursor(std::string& out, TerminalView& view, const Goal& goal,
                 const ConsoleState& state) {
    const CursorPosition& cursor = state.cursors[static_cast<std::size_t>(state.visiblePage)];
    const int row = cursor.row;
    const int col = std::min(cursor.col, SCREEN_COLS);  // a pending wrap shows in column 80
    const bool fits = row <= goal.rows && col <= goal.cols;
    const bool shown = (state.cursorVisible || state.editorCursorShown) && fits;
    if (!shown) {
        if (view.cursorShown != 0) out += "\x1b[?25l";
        view.cursorShown = 0;
        return;
    }
    moveTo(out, view, goal, row, col);
    const int startLine = state.editorCursorShown ? state.editorStartLine : state.startLine;
    const int style =
        startLine >= UNDERLINE_FROM_LINE ? STYLE_BLINKING_UNDERLINE : STYLE_BLINKING_BLOCK;
    if (view.cursorStyle != style) {
        out += "\x1b[";
        appendNumber(out, style);
        out += " q";
        view.cursorStyle = style;
    }
    if (view.cursorShown != 1) out += "\x1b[?25h";
    view.cursorShown = 1;
}

}  // namespace

ColourDepth colourDepthFor(const char* colorTerm) {
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
        return ColourDepth::TrueColour;
    }
    return ColourDepth::Ansi16;
}

bool repeatsCharactersFor(const char* xtermVersion, const char* tmux) {
    return (xtermVersion != nullptr && *xtermVersion != '\0') || (tmux != nullptr && *tmux != '\0');
}

TerminalView clearedView(int rows, int cols, ColourDepth depth) {
    TerminalView view;
    view.rows = rows;
    view.cols = cols;
    view.depth = depth;
    view.cells.fill(UNKNOWN_CELL);
    view.cursorRow = 1;
    view.cursorCol = 1;
    return view;
}

std::string renderChanges(TerminalView& view, ConsoleState& state) {
    const std::uint8_t* page =
        &state.memory[static_cast<std::size_t>(state.visiblePage) * PAGE_BYTES];
    Goal goal;
    goal.rows = std::min(view.rows, SCREEN_ROWS);
    goal.cols = std::min(view.cols, SCREEN_COLS);
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int col = 1; col <= SCREEN_COLS; ++col) {
            const std::uint8_t* cell = page + ROW_BYTES * (row - 1) + 2 * (col - 1);
            const char32_t glyph = state.glyphs[cellIndex(row, col)];
            // A right half shows only beside the wide glyph it belongs to.
            const bool shown = cell[0] == 0 && glyph != 0 && glyph <= WIDE_RIGHT_HALF &&
                               (glyph != WIDE_RIGHT_HALF ||
                                (col > 1 && isGlyphCell(goal.cells[cellIndex(row, col - 1)]) &&
                                 !isRightHalf(goal.cells[cellIndex(row, col - 1)])));
            goal.cells[cellIndex(row, col)] =
                shown ? GLYPH_CELL | cell[1] << 21 | static_cast<std::int32_t>(glyph)
                      : shownValue(cell[0] | cell[1] << 8);
        }
    }
    std::string out;
    writeChanges(out, view, goal);
    placeCursor(out, view, goal, state);
    out.append(state.tone.bellsPending, '\a');
    state.tone.bellsPending = 0;
    return out;
}

bool terminalTooSmall(const TerminalView& view) {
    return view.rows < MIN_TERMINAL_ROWS || view.cols < MIN_TERMINAL_COLS;
}

std::string renderSmallTerminalNotice(TerminalView& view, ConsoleState& state,
                                      std::string_view program) {
    std::string out;
    if (!view.noticeShown) {
        const std::string need = std::string(program) + " needs a terminal of at least " +
                                 std::to_string(MIN_TERMINAL_COLS) + " \u00d7 " +
                                 std::to_string(MIN_TERMINAL_ROWS) + ";";
        const std::string size =
            "this one is " + std::to_string(view.cols) + " \u00d7 " + std::to_string(view.rows);
        const auto cells = [](const std::string& line) {
            return static_cast<int>(utf8Cells(line));
        };
        // One line where it fits, else broken after the semicolon.
        std::vector<std::string> lines = {need + " " + size};
        if (cells(lines[0]) > view.cols) lines = {need, size};
        out = std::string(CLEAR_TERMINAL) + "\x1b[?25l";
        int row = std::max(1, (view.rows - static_cast<int>(lines.size())) / 2 + 1);
        for (const std::string& line : lines) {
            const int col = std::max(1, (view.cols - cells(line)) / 2 + 1);
            out += "\x1b[" + std::to_string(row++) + ";" + std::to_string(col) + "H" + line;
        }
        view = clearedView(view.rows, view.cols, view.depth);
        view.noticeShown = true;
        view.cursorShown = 0;
    }
    out.append(state.tone.bellsPending, '\a');
    state.tone.bellsPending = 0;
    return out;
}

std::string fullPen(int attribute, ColourDepth depth) {
    return wholePen("\x1b[0", attribute, depth);
}

std::string penChange(int from, int to, ColourDepth depth) {
    if (from == to) return "";
    if (from == RESET_PEN) return wholePen("\x1b[", to, depth);
    if (from < 0) return fullPen(to, depth);
    std::string sgr = "\x1b[";
    if (blinks(to) != blinks(from)) appendCode(sgr, blinks(to) ? "5" : "25");
    if (foregroundOf(to) != foregroundOf(from)) appendColour(sgr, depth, foregroundOf(to), false);
    if (backgroundOf(to) != backgroundOf(from)) appendColour(sgr, depth, backgroundOf(to), true);
    sgr += 'm';
    return sgr;
}

}  // namespace console
