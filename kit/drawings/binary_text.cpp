/*
 * Copies character and attribute pairs onto a blank canvas, with the SAUCE width checked first,
 * and leaves the refusal or cropping of tall art to finishDrawing.
 */
#include "kit/drawings/binary_text.h"

#include <algorithm>

#include "kit/drawings/drawing_canvas.h"
#include "kit/drawings/sauce_record.h"

namespace kit {

namespace {

// More rows than this are told as this many; a screen has 25 anyway.
constexpr std::size_t LARGEST_ROW_COUNT = 1000000;

}  // namespace

DrawingRead readBinaryText(std::string_view file, std::string_view fileName,
                           const DrawingOptions& options) {
    const SauceArt sauce = sauceArt(file);
    if (sauce.width != console::SCREEN_COLS) {
        return refusedDrawing(fileName, wrongWidthMessage(sauce.width));
    }
    Canvas canvas = blankCanvas(PenColours{});
    const std::size_t cells = sauce.content.size() / 2;
    // Cells past the canvas are not drawn, but they still count towards the rows below.
    const std::size_t shownCells = std::min(cells, static_cast<std::size_t>(CANVAS_CELLS));
    for (std::size_t cell = 0; cell < shownCells; ++cell) {
        const auto character = static_cast<std::uint8_t>(sauce.content[2 * cell]);
        const auto attribute = static_cast<std::uint8_t>(sauce.content[2 * cell + 1]);
        drawCell(canvas, static_cast<int>(cell / console::SCREEN_COLS) + 1,
                 static_cast<int>(cell % console::SCREEN_COLS) + 1, character,
                 attributeColours(attribute, sauce.iceColours));
    }
    // Rounds up, so a part row counts: 2081 cells give (2081 + 79) / 80 = 27 rows.
    const std::size_t rows = (cells + console::SCREEN_COLS - 1) / console::SCREEN_COLS;
    // The file's own height, not that of the cells drawn, so that finishDrawing can see art that
    // is too tall.
    canvas.rows = static_cast<int>(std::min<std::size_t>(rows, LARGEST_ROW_COUNT));
    return finishDrawing(canvas, fileName, options, {});
}

}  // namespace kit
