/*
 * Collects cells one at a time and turns the result into a DrawingRead. drawCell stores each cell
 * in its image form and notes in two mark arrays what that form lost; finishDrawing checks the
 * height, then counts the marks for its warnings. The marks describe the last drawing of a cell,
 * so a cell drawn twice counts once at most.
 */
#include "kit/drawings/drawing_canvas.h"

#include <algorithm>

namespace kit {

namespace {

// The mark arrays hold one entry per cell, counted from 0 along the rows: row 2, column 1 is 80.
// The screen holds two bytes per cell and is indexed with forms::cellAt instead.
std::size_t cellIndex(int row, int col) {
    return static_cast<std::size_t>((row - 1) * console::SCREEN_COLS + (col - 1));
}

int marked(const std::array<bool, CANVAS_CELLS>& marks) {
    return static_cast<int>(std::count(marks.begin(), marks.end(), true));
}

// The attribute of colours in a .SCR: a background of 8 to 15 in its dark form, no blink.
std::uint8_t imageAttribute(const PenColours& colours) {
    // Background 12 on foreground 14 gives 4 << 4 | 14 = 4Eh; the mask 07h keeps bit 7 clear.
    return static_cast<std::uint8_t>((colours.background & 0x07) << 4 |
                                     (colours.foreground & 0x0F));
}

}  // namespace

PenColours attributeColours(std::uint8_t attribute, bool iceColours) {
    // CEh gives foreground 14, with background 12 for iceColours and 4 without.
    return {attribute & 0x0F, iceColours ? attribute >> 4 : (attribute >> 4) & 0x07};
}

Canvas blankCanvas(const PenColours& colours) {
    Canvas canvas;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int col = 1; col <= console::SCREEN_COLS; ++col)
            drawCell(canvas, row, col, ' ', colours);
    }
    // Filling the blanks raised rows to 25; it goes back to 0 so that only later drawing counts
    // towards the height.
    canvas.rows = 0;
    return canvas;
}

void drawCell(Canvas& canvas, int row, int col, std::uint8_t character, const PenColours& colours,
              bool blinkDropped) {
    // This comes before the range check so that a cell on row 30, though not stored, still lets
    // finishDrawing see 30 rows.
    canvas.rows = std::max(canvas.rows, row);
    if (row < 1 || row > console::SCREEN_ROWS || col < 1 || col > console::SCREEN_COLS) return;
    const std::size_t at = forms::cellAt(row, col);
    canvas.screen[at] = character;
    canvas.screen[at + 1] = imageAttribute(colours);
    canvas.brightBackground[cellIndex(row, col)] = colours.background > 7;
    canvas.blinkDropped[cellIndex(row, col)] = blinkDropped;
}

DrawingRead finishDrawing(const Canvas& canvas, std::string_view fileName,
                          const DrawingOptions& options, std::vector<std::string> warnings) {
    if (canvas.rows > console::SCREEN_ROWS && !options.crop) {
        return refusedDrawing(fileName, std::to_string(canvas.rows) + " rows; a screen has 25 " +
                                            "(--crop keeps rows 1 to 25)");
    }
    DrawingRead read;
    read.screen = canvas.screen;
    read.warnings = std::move(warnings);
    const std::string file(fileName);
    if (const int bright = marked(canvas.brightBackground); bright > 0) {
        read.warnings.push_back(file + ": " + counted(bright, "cell") +
                                " with a bright background " + (bright == 1 ? "was" : "were") +
                                " given its dark form");
    }
    if (const int blinking = marked(canvas.blinkDropped); blinking > 0) {
        read.warnings.push_back(file + ": blink dropped from " + counted(blinking, "cell") +
                                " (a screen image does not blink)");
    }
    return read;
}

DrawingRead refusedDrawing(std::string_view fileName, const std::string& message) {
    DrawingRead read;
    read.error = DrawingError{0, 0, std::string(fileName) + ": " + message};
    return read;
}

std::string wrongWidthMessage(int columns) {
    return std::to_string(columns) + " columns; a screen has " +
           std::to_string(console::SCREEN_COLS);
}

std::string counted(int count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace kit
