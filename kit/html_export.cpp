#include "kit/html_export.h"

#include <cstdio>

#include "console/cga_palette.h"
#include "console/cp437.h"
#include "kit/painted_screen.h"
#include "kit/text_formats.h"

namespace kit {

namespace {

// One cell is 1ch wide and CELL_HEIGHT_PX high; the page's font size is FONT_PX.
constexpr int FONT_PX = 16;
constexpr int CELL_HEIGHT_PX = 18;

// A number as a numeric field takes it: an optional sign, digits with at most one decimal
// point. Valid under both the u and the v flag of the pattern attribute.
constexpr std::string_view NUMBER_PATTERN = "[+\\-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)";

std::string hexColour(const console::Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// Class fN sets text colour N, class bN background colour N (0 to 7; blink is not shown).
std::string colourClasses(std::uint8_t attribute) {
    return "f" + std::to_string(attribute & 15) + " b" + std::to_string((attribute >> 4) & 7);
}

std::string styleSheet() {
    std::string css =
        "body{margin:0;background:#000}\n"
        ".screen{position:relative;display:inline-block;font-size:" +
        std::to_string(FONT_PX) + "px;line-height:" + std::to_string(CELL_HEIGHT_PX) +
        "px;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",\"Courier New\",monospace}\n"
        "pre{margin:0;font:inherit}\n"
        // Each run of one colour fills its cells' whole height, so rows meet without gaps.
        "pre span{display:inline-block;vertical-align:top;height:" +
        std::to_string(CELL_HEIGHT_PX) +
        "px}\n"
        "form{position:absolute;left:0;top:0;margin:0}\n"
        "input{position:absolute;box-sizing:border-box;height:" +
        std::to_string(CELL_HEIGHT_PX) +
        "px;margin:0;padding:0;border:0;border-radius:0;font:inherit;"
        "letter-spacing:0;outline-offset:-1px}\n";
    for (int colour = 0; colour < 16; ++colour) {
        css += ".f" + std::to_string(colour) + "{color:" + hexColour(console::CGA_PALETTE[colour]) +
               "}";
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

// The 25 rows, each a sequence of spans, one per run of cells in one colour.
std::string screenText(const forms::Screen& screen) {
    std::string text;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        int col = 1;
        while (col <= console::SCREEN_COLS) {
            const std::string classes = colourClasses(attributeAt(screen, row, col));
            std::string run;
            do {
                run += static_cast<char>(screen[forms::cellAt(row, col)]);
                ++col;
            } while (col <= console::SCREEN_COLS &&
                     colourClasses(attributeAt(screen, row, col)) == classes);
            text += "<span class=\"" + classes + "\">" + escapeHtml(console::cp437ToUtf8(run)) +
                    "</span>";
        }
        if (row < console::SCREEN_ROWS) text += '\n';
    }
    return text;
}

// For a field whose cells differ in background, a background image of hard colour stops
// that gives each cell its own; empty when the class's one background is right.
std::string cellBackgrounds(const forms::Field& field, const forms::Screen& shown) {
    std::string stops;
    int runStart = 0;
    for (int cell = 1; cell <= field.length; ++cell) {
        const int background = (attributeAt(shown, field.row, field.col + runStart) >> 4) & 7;
        if (cell < field.length &&
            ((attributeAt(shown, field.row, field.col + cell) >> 4) & 7) == background) {
            continue;
        }
        if (runStart == 0 && cell == field.length) return {};
        stops += (stops.empty() ? "" : ",") + hexColour(console::CGA_PALETTE[background]) + " " +
                 std::to_string(runStart) + "ch " + std::to_string(cell) + "ch";
        runStart = cell;
    }
    return ";background-image:linear-gradient(to right," + stops + ")";
}

std::string fieldInput(const forms::Field& field, const forms::Screen& shown) {
    const std::string label = escapeHtml(console::cp437ToUtf8(field.label));
    const std::string length = std::to_string(field.length);
    std::string input = "<input type=\"text\" name=\"" + label + "\" aria-label=\"" + label +
                        "\" maxlength=\"" + length + "\" size=\"" + length + "\" value=\"" +
                        escapeHtml(console::cp437ToUtf8(field.defaultValue)) + "\"";
    if (field.necessary) input += " required";
    if (field.numeric) {
        input += " inputmode=\"decimal\" pattern=\"" + escapeHtml(NUMBER_PATTERN) + "\"";
    }
    input += " class=\"" + colourClasses(attributeAt(shown, field.row, field.col)) + "\"";
    input += " style=\"left:" + std::to_string(field.col - 1) +
             "ch;top:" + std::to_string((field.row - 1) * CELL_HEIGHT_PX) + "px;width:" + length +
             "ch" + cellBackgrounds(field, shown) + "\">";
    return input;
}

}  // namespace

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string htmlPage(const forms::Form& form, const forms::Screen& shown, bool withInputs) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        escapeHtml(form.name) + "</title>\n<style>\n" + styleSheet() +
        "</style>\n</head>\n<body>\n<div class=\"screen\">\n<pre>" + screenText(shown) + "</pre>\n";
    if (withInputs) {
        page += "<form>\n";
        for (const forms::Field& field : form.fields) page += fieldInput(field, shown) + "\n";
        page += "</form>\n";
    }
    page += "</div>\n</body>\n</html>\n";
    return page;
}

}  // namespace kit
