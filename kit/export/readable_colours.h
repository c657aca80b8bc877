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

// The two bands of an input's focus ring, palette colours: the inner one against the
// input's background, the outer one against the cells around it. One colour, black or
// white, where it reaches RING_CONTRAST against the input and every cell around; else black
// and white, the one of more contrast with the input inside: of two bands 21:1 apart, one
// reaches 3:1 against any colour.
struct FocusRings {
    int inner = 15;
    int outer = 15;
};
FocusRings focusRings(int inputBackground, std::span<const int> surroundings);

}  // namespace kit
