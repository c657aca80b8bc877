#include "console/terminal_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/cp437.h"

namespace console {

namespace {

struct Rgb {
    int red, green, blue;
};

constexpr Rgb PALETTE[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The SGR foreground number of each palette colour (blue and red swap places in ANSI).
constexpr int ANSI_FOREGROUND[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                     90, 94, 92, 96, 91, 95, 93, 97};

constexpr int STYLE_BLINKING_BLOCK = 1;
constexpr int STYLE_BLINKING_UNDERLINE = 3;
// From this start line on the cursor covers the bottom of the cell only: an underline.
constexpr int UNDERLINE_FROM_LINE = 5;

int foregroundOf(int attribute) {
    return attribute & 0x0F;
}
int backgroundOf(int attribute) {
    return (attribute >> 4) & 0x07;
}
bool blinks(int attribute) {
    return (attribute & 0x80) != 0;
}

void appendNumber(std::string& out, int number) {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%d", number);
    out.append(digits, static_cast<std::size_t>(n));
}

void appendColour(std::string& out, ColourDepth depth, int colour, bool background) {
    if (!out.empty() && out.back() != '[') out += ';';
    if (depth == ColourDepth::TrueColour) {
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, PALETTE[colour].red);
        out += ';';
        appendNumber(out, PALETTE[colour].green);
        out += ';';
        appendNumber(out, PALETTE[colour].blue);
    } else {
        appendNumber(out, ANSI_FOREGROUND[colour] + (background ? 10 : 0));
    }
}

void appendCode(std::string& out, const char* code) {
    if (out.back() != '[') out += ';';
    out += code;
}

// One SGR sequence that changes only what differs from the pen in use.
void setPen(std::string& out, TerminalView& view, int attribute) {
    if (view.pen == attribute) return;
    std::string sgr = "\x1b[";
    if (view.pen < 0) {
        sgr += '0';
        if (blinks(attribute)) appendCode(sgr, "5");
        appendColour(sgr, view.depth, foregroundOf(attribute), false);
        appendColour(sgr, view.depth, backgroundOf(attribute), true);
    } else {
        if (blinks(attribute) != blinks(view.pen)) appendCode(sgr, blinks(attribute) ? "5" : "25");
        if (foregroundOf(attribute) != foregroundOf(view.pen)) {
            appendColour(sgr, view.depth, foregroundOf(attribute), false);
        }
        if (backgroundOf(attribute) != backgroundOf(view.pen)) {
            appendColour(sgr, view.depth, backgroundOf(attribute), true);
        }
    }
    sgr += 'm';
    out += sgr;
    view.pen = attribute;
}

std::string cursorPosition(int row, int col) {
    std::string cup = "\x1b[";
    if (row != 1 || col != 1) appendNumber(cup, row);
    if (col != 1) {
        cup += ';';
        appendNumber(cup, col);
    }
    cup += 'H';
    return cup;
}

// The glyph of a character byte in UTF-8: never a control character.
std::string_view glyphOf(std::uint8_t character, char (&buffer)[4]) {
    const int n = encodeUtf8(cp437Glyph(character), buffer);
    return {buffer, static_cast<std::size_t>(n)};
}

int cellIndex(int row, int col) {
    return (row - 1) * SCREEN_COLS + (col - 1);
}

std::int32_t cellValue(const std::uint8_t* page, int row, int col) {
    const std::uint8_t* cell = page + ROW_BYTES * (row - 1) + 2 * (col - 1);
    return static_cast<std::int32_t>(cell[0] | (cell[1] << 8));
}

// Moves the terminal's cursor to (row, col) the cheapest way: a cursor-forward over a short
// gap, writing the unchanged cells of the gap again when they are fewer bytes, else CUP.
void moveTo(std::string& out, TerminalView& view, const std::uint8_t* page, int row, int col) {
    if (view.cursorRow == row && view.cursorCol == col) return;
    std::string best = cursorPosition(row, col);
    if (view.cursorRow == row && view.cursorCol > 0 && view.cursorCol < col) {
        const int gap = col - view.cursorCol;
        std::string forward = "\x1b[";
        if (gap > 1) appendNumber(forward, gap);
        forward += 'C';
        if (forward.size() < best.size()) best = forward;
        std::string again;
        bool samePen = true;
        for (int c = view.cursorCol; c < col && samePen && again.size() < best.size(); ++c) {
            const std::int32_t value = cellValue(page, row, c);
            samePen = (value >> 8) == view.pen;
            char buffer[4];
            again += glyphOf(static_cast<std::uint8_t>(value & 0xFF), buffer);
        }
        if (samePen && again.size() < best.size()) best = again;
    }
    out += best;
    view.cursorRow = row;
    view.cursorCol = col;
}

void writeCell(std::string& out, TerminalView& view, int row, int col, std::int32_t value) {
    setPen(out, view, value >> 8);
    char buffer[4];
    out += glyphOf(static_cast<std::uint8_t>(value & 0xFF), buffer);
    view.cells[static_cast<std::size_t>(cellIndex(row, col))] = value;
    if (col >= view.cols) {
        view.cursorRow = 0;  // the terminal now waits to wrap: its position is not certain
        view.cursorCol = 0;
    } else {
        view.cursorCol = col + 1;
    }
}

void placeCursor(std::string& out, TerminalView& view, const ConsoleState& state) {
    const CursorPosition& cursor = state.cursors[static_cast<std::size_t>(state.visiblePage)];
    const int row = cursor.row;
    const int col = std::min(cursor.col, SCREEN_COLS);  // a pending wrap shows in column 80
    const bool fits =
        row <= std::min(view.rows, SCREEN_ROWS) && col <= std::min(view.cols, SCREEN_COLS);
    const bool shown = (state.cursorVisible || state.editorCursorShown) && fits;
    if (!shown) {
        if (view.cursorShown != 0) out += "\x1b[?25l";
        view.cursorShown = 0;
        return;
    }
    if (view.cursorRow != row || view.cursorCol != col) {
        out += cursorPosition(row, col);
        view.cursorRow = row;
        view.cursorCol = col;
    }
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
    std::string out;
    const std::uint8_t* page =
        &state.memory[static_cast<std::size_t>(state.visiblePage) * PAGE_BYTES];
    const int rows = std::min(view.rows, SCREEN_ROWS);
    const int cols = std::min(view.cols, SCREEN_COLS);
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= cols; ++col) {
            const std::int32_t value = cellValue(page, row, col);
            if (view.cells[static_cast<std::size_t>(cellIndex(row, col))] == value) continue;
            moveTo(out, view, page, row, col);
            writeCell(out, view, row, col, value);
        }
    }
    placeCursor(out, view, state);
    out.append(state.tone.bellsPending, '\a');
    state.tone.bellsPending = 0;
    return out;
}

}  // namespace console
