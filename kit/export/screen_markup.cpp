/*
 * Turns screen cells into the HTML and CSS that show them. A cell is two bytes, the character and
 * then its attribute, whose low four bits choose the text colour and the next three the
 * background. The spans carry only class names, so a page needs the rules of colourClassRules for
 * them to take on colour. cellGradient is for what one class can't say: a field lying over cells
 * of several backgrounds.
 */
#include "kit/export/screen_markup.h"

#include <cstdio>

#include "console/cp437.h"
#include "kit/export/html_export.h"

namespace kit {

std::string hexColour(const console::Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

std::string colourClasses(std::uint8_t attribute) {
    // Bit 7 is masked off: 0x9E gives "f14 b1", the same as 0x1E.
    return "f" + std::to_string(attribute & 15) + " b" + std::to_string((attribute >> 4) & 7);
}

std::string colourClassRules() {
    std::string css;
    for (int colour = 0; colour < 16; ++colour) {
        css += ".f" + std::to_string(colour) + "{color:" + hexColour(console::CGA_PALETTE[colour]) +
               "}";
        // A background has three bits, so colours 8 to 15 get no b rule.
        if (colour < 8) {
            css += ".b" + std::to_string(colour) +
                   "{background-color:" + hexColour(console::CGA_PALETTE[colour]) + "}";
        }
        css += "\n";
    }
    return css;
}

std::uint8_t attributeAt(const forms::Screen& screen, int row, int col) {
    return screen[forms::cellAt(row, col) + 1];
}

std::string rowSpans(const forms::Screen& screen, int row) {
    std::string text;
    int col = 1;
    while (col <= console::SCREEN_COLS) {
        const std::string classes = colourClasses(attributeAt(screen, row, col));
        std::string run;
        // The first cell of a run is taken untested, so each pass moves col on and the outer loop
        // ends. The column is tested before the attribute is read, which keeps the read within the
        // row.
        do {
            run += static_cast<char>(screen[forms::cellAt(row, col)]);
            ++col;
        } while (col <= console::SCREEN_COLS &&
                 colourClasses(attributeAt(screen, row, col)) == classes);
        text +=
            "<span class=\"" + classes + "\">" + escapeHtml(console::cp437ToUtf8(run)) + "</span>";
    }
    return text;
}

std::string cellGradient(const forms::Field& field, const forms::Screen& shown) {
    std::string stops;
    int runStart = 0;
    for (int cell = 1; cell <= field.length; ++cell) {
        const int background = (attributeAt(shown, field.row, field.col + runStart) >> 4) & 7;
        // The end of the field closes the last run as a change of colour does. Four cells of
        // backgrounds 1, 1, 7, 7 give one stop from 0ch to 2ch and one from 2ch to 4ch.
        if (cell < field.length &&
            ((attributeAt(shown, field.row, field.col + cell) >> 4) & 7) == background) {
            continue;
        }
        // The first run reaches the end of the field, so there is one background and no image is
        // needed.
        if (runStart == 0 && cell == field.length) return {};
        stops += (stops.empty() ? "" : ",") + hexColour(console::CGA_PALETTE[background]) + " " +
                 std::to_string(runStart) + "ch " + std::to_string(cell) + "ch";
        runStart = cell;
    }
    return "linear-gradient(to right," + stops + ")";
}

}  // namespace kit
