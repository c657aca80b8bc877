// The palette colour that stands for a colour of a terminal or an art editor: the ANSI
// colours, the 256 colours of xterm, any RGB.
#pragma once

#include "console/cga_palette.h"

namespace kit {

// The palette number (0 to 15) of the colour nearest to rgb: the smallest sum of squared
// differences of red, green and blue, of two as near the lower number.
int nearestPaletteColour(console::Rgb rgb);

// The palette number of ANSI colour 0 to 15 (ANSI order: black, red, green, yellow, blue,
// magenta, cyan, white, then their bright forms).
int paletteColourOfAnsi(int ansi);

// The palette number of colour 0 to 255 of the 256-colour form: 0 to 15 the ANSI colours,
// 16 to 231 the 6 × 6 × 6 cube, 232 to 255 the grey ramp (the nearest for those).
int paletteColourOf256(int colour);

}  // namespace kit
