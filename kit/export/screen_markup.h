// The pieces of HTML both web pages of a form draw its screen with: the palette's colours
// as CSS, a cell's colour classes and a row as runs of one colour.
#pragma once

#include <cstdint>
#include <string>

#include "console/cga_palette.h"
#include "forms/form.h"

namespace kit {

// The colour as CSS writes it ("#aa5500").
std::string hexColour(const console::Rgb& colour);

// The classes of a cell's attribute: fN its text colour, bN its background (blink not shown).
std::string colourClasses(std::uint8_t attribute);

// The style rules of those classes, one line per colour.
std::string colourClassRules();

// The attribute of the cell at row, col (1-based).
std::uint8_t attributeAt(const forms::Screen& screen, int row, int col);

// The 80 cells of a row (1-based) as spans, one per run of cells in one colour, UTF-8.
std::string rowSpans(const forms::Screen& screen, int row);

// For a field whose cells differ in background, a CSS image of hard colour stops that gives
// each cell its own; empty when the field has one background.
std::string cellGradient(const forms::Field& field, const forms::Screen& shown);

}  // namespace kit
