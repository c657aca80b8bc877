// The screen a reader draws on while it reads a drawing: the cells of rows 1 to 25, how far
// down the drawing went, and the cells whose colours the image cannot hold; and the ending
// every reader shares: the row count refused or cropped, the warnings counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.h"
#include "kit/drawings/drawing_read.h"
#include "kit/drawings/sgr_pen.h"

namespace kit {

// The cells of the screen, 80 x 25.
inline constexpr int CANVAS_CELLS = console::SCREEN_ROWS * console::SCREEN_COLS;

// What a reader has drawn so far.
struct Canvas {
    forms::Screen screen{};
    int rows = 0;  // the lowest row drawn on, which may be past 25
    // The cells drawn with a background of 8 to 15, and with blink that is dropped.
    std::array<bool, CANVAS_CELLS> brightBackground{};
    std::array<bool, CANVAS_CELLS> blinkDropped{};
};

// A canvas of blanks in the colours.
Canvas blankCanvas(const PenColours& colours);

// The colours of an attribute byte of a .bin or .xb: with iceColours bit 7 makes the
// background bright (8 to 15), else it is blink, which the image drops.
PenColours attributeColours(std::uint8_t attribute, bool iceColours);

// Draws character at (row, col), 1-based, col 1 to 80: on the screen when row is 1 to 25,
// in an attribute without blink and with a background of 8 to 15 in its dark form (then
// marked); the canvas's rows grow to row either way. blinkDropped marks a cell that was to
// blink.
void drawCell(Canvas& canvas, int row, int col, std::uint8_t character, const PenColours& colours,
              bool blinkDropped = false);

// The drawing's outcome: refused when it has more than 25 rows and options.crop is not set;
// else the screen with warnings, then one counting the cells that had a bright background
// and one counting the cells whose blink was dropped (each when there are such cells).
DrawingRead finishDrawing(const Canvas& canvas, std::string_view fileName,
                          const DrawingOptions& options, std::vector<std::string> warnings);

// A refusal of the whole drawing: "fileName: message", line and column 0.
DrawingRead refusedDrawing(std::string_view fileName, const std::string& message);

// "132 columns; a screen has 80", for a width that a file's header or record gives.
std::string wrongWidthMessage(int columns);

// "3 cells", "1 cell": a count and its noun, plural when it is not 1.
std::string counted(int count, std::string_view noun);

}  // namespace kit
