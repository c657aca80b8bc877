// Colours a person can read: WCAG 2 contrast of the palette's colours, the nearest readable
// pair for an input's text on its background, and a focus ring that shows on what is around.
#pragma once

#include <cstdint>
#include <span>

#include "console/cga_palette.h"

namespace kit {

// The contrast text of AA needs against its background, and a focus ring against its
// surroundings.
inline constexpr double TEXT_CONTRAST = 4.5;
inline constexpr double RING_CONTRAST = 3.0;

// WCAG 2's contrast ratio of two colours, 1 to 21.
double contrastRatio(const console::Rgb& one, const console::Rgb& other);

// The attribute itself when its text colour (0 to 15) on its background (0 to 7) reaches
// TEXT_CONTRAST; else the palette pair that does and lies nearest to it (the least sum of
// the squared RGB distances of text and background).
std::uint8_t readableAttribute(std::uint8_t attribute);

// The palette colour whose least contrast against every one of the backgrounds (0 to 7) is
// the greatest.
int ringColour(std::span<const int> backgrounds);

}  // namespace kit
