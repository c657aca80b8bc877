#include "kit/drawings/ansi_art.h"

#include <algorithm>
#include <vector>

#include "kit/drawings/control_sequence.h"
#include "kit/drawings/drawing_canvas.h"
#include "kit/drawings/nearest_colour.h"
#include "kit/drawings/sauce_record.h"

namespace kit {

namespace {

constexpr char END_OF_ART = '\x1a';
constexpr char ESCAPE = '\x1b';
// The cursor goes no further down than this, so that no count can overflow.
constexpr int LOWEST_ROW = 1000000;
constexpr int LARGEST_PARAMETER = 100000;
constexpr int LAST_COL = console::SCREEN_COLS;

// The numbers of a sequence's parameters, an empty one as 0; nothing when one is not digits.
std::optional<std::vector<int>> numbersOf(std::string_view parameters) {
    std::vector<int> numbers{0};
    for (const char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), LARGEST_PARAMETER);
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// A count or position parameter: missing or 0 means 1.
int atLeastOne(const std::vector<int>& numbers, std::size_t index) {
    return index < numbers.size() && numbers[index] > 0 ? numbers[index] : 1;
}

// The reading of one piece of art: the cursor, the pen and what has been drawn.
struct AnsiReader {
    const DrawingOptions& options;
    PenRules rules;
    Canvas canvas;
    Pen pen;
    int row = 1;
    int col = 1;
    int savedRow = 1;
    int savedCol = 1;
    int ignored = 0;

    void toNextRow() {
        row = std::min(row + 1, LOWEST_ROW);
        col = 1;
    }

    void draw(std::uint8_t character) {
        drawCell(canvas, row, col, character, drawnColours(pen, rules));
        if (col == LAST_COL) {
            toNextRow();
        } else {
            ++col;
        }
    }

    void erase(int fromCol) {
        const PenColours colours = erasingColours(pen, rules);
        for (int c = fromCol; c <= LAST_COL; ++c) drawCell(canvas, row, c, ' ', colours);
    }

    void clearScreen() {
        for (row = 1; row <= console::SCREEN_ROWS; ++row) erase(1);
        canvas.rows = 0;
        row = 1;
        col = 1;
    }

    // Up, down, forward or back by count cells; up, forward and back stop at the edges.
    void move(char direction, int count) {
        if (direction == 'A') row = std::max(row - count, 1);
        if (direction == 'B') row = std::min(row + count, LOWEST_ROW);
        if (direction == 'C') col = std::min(col + count, LAST_COL);
        if (direction == 'D') col = std::max(col - count, 1);
    }

    // 24-bit colour: 1;R;G;B the foreground, 0;R;G;B the background.
    bool trueColour(const std::vector<int>& n) {
        if (n.size() != 4 || n[0] > 1 || n[1] > 255 || n[2] > 255 || n[3] > 255) return false;
        const int colour = nearestPaletteColour({n[1], n[2], n[3]});
        if (n[0] == 1) {
            pen.colours.foreground = colour;
            pen.foregroundFrom = ForegroundFrom::Extended;
        } else {
            pen.colours.background = colour;
        }
        return true;
    }

    // Acts on one sequence; false when it is not one the art editors write.
    bool act(const ControlSequence& sequence) {
        if (isSgr(sequence)) return !applySgr(sequence.parameters, options.colours, pen);
        if (sequence.parameters == "?7" && sequence.final == 'h') return true;  // wrap on: as here
        const auto numbers = numbersOf(sequence.parameters);
        if (!numbers || !sequence.intermediates.empty()) return false;
        const std::vector<int>& n = *numbers;
        const std::size_t count = n.size();
        switch (sequence.final) {
            case 'H':
            case 'f':
                if (count > 2) return false;
                row = std::min(atLeastOne(n, 0), LOWEST_ROW);
                col = std::min(atLeastOne(n, 1), LAST_COL);
                return true;
            case 'A':
            case 'B':
            case 'C':
            case 'D':
                if (count > 1) return false;
                move(sequence.final, atLeastOne(n, 0));
                return true;
            case 'J':
                if (sequence.parameters != "2") return false;
                clearScreen();
                return true;
            case 'K':
                if (!isEraseToLineEnd(sequence)) return false;
                erase(col);
                return true;
            case 's':
            case 'u':
                if (!sequence.parameters.empty()) return false;
                if (sequence.final == 's') {
                    savedRow = row, savedCol = col;
                } else {
                    row = savedRow, col = savedCol;
                }
                return true;
            case 't':
                return trueColour(n);
            default:
                return false;
        }
    }

    // Reads what stands at the start of rest; returns the bytes it takes.
    std::size_t next(std::string_view rest) {
        const char byte = rest[0];
        if (byte == '\n') {
            toNextRow();
        } else if (byte == '\r') {
            col = 1;
        } else if (byte == ESCAPE && rest.size() > 1 && rest[1] == '[') {
            const ControlSequence sequence = controlSequenceAt(rest);
            if (sequence.final == 0 || !act(sequence)) ++ignored;
            return sequence.text.size();
        } else {
            draw(static_cast<std::uint8_t>(byte));
        }
        return 1;
    }
};

}  // namespace

DrawingRead readAnsiArt(std::string_view file, std::string_view fileName,
                        const DrawingOptions& options) {
    const SauceArt sauce = sauceArt(file);
    if (sauce.width != LAST_COL) return refusedDrawing(fileName, wrongWidthMessage(sauce.width));
    const std::string_view art = sauce.content.substr(0, sauce.content.find(END_OF_ART));
    AnsiReader reader{.options = options,
                      // Art editors draw the defaults as 37 on 40, which bold brightens.
                      .rules = {.boldBrightensDefaults = true, .blinkBrightens = sauce.iceColours},
                      .canvas = blankCanvas(options.colours),
                      .pen = Pen{options.colours}};
    for (std::size_t at = 0; at < art.size();) at += reader.next(art.substr(at));
    std::vector<std::string> warnings;
    if (reader.ignored > 0) {
        warnings.push_back(std::string(fileName) + ": " +
                           counted(reader.ignored, "escape sequence") + " ignored");
    }
    return finishDrawing(reader.canvas, fileName, options, std::move(warnings));
}

}  // namespace kit
