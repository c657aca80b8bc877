/*
 * Brings each kind of colour number to a palette number. The 16 ANSI colours are looked up
 * exactly; the cube and the greys become RGB first and take the nearest palette colour.
 */
#include "kit/drawings/nearest_colour.h"

namespace kit {

namespace {

// The levels of the steps 0 to 5 of the 256-colour cube.
constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

int squaredDistance(console::Rgb a, console::Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

}  // namespace

int nearestPaletteColour(console::Rgb rgb) {
    int nearest = 0;
    for (int colour = 1; colour < 16; ++colour) {
        // The strict comparison keeps the lower number when two colours are equally near.
        if (squaredDistance(rgb, console::CGA_PALETTE[colour]) <
            squaredDistance(rgb, console::CGA_PALETTE[nearest])) {
            nearest = colour;
        }
    }
    return nearest;
}

int paletteColourOfAnsi(int ansi) {
    // ANSI_FOREGROUND names the SGR of each palette colour: 30 + ANSI 0-7, 90 + ANSI 8-15.
    const int sgr = ansi < 8 ? 30 + ansi : 90 + ansi - 8;
    for (int colour = 0; colour < 16; ++colour) {
        if (console::ANSI_FOREGROUND[colour] == sgr) return colour;
    }
    // Reached when no entry has the SGR, as for a negative ansi; the answer is then colour 0.
    return 0;
}

int paletteColourOf256(int colour) {
    if (colour < 16) return paletteColourOfAnsi(colour);
    if (colour < 232) {
        const int cube = colour - 16;
        // Colour 196 is cube 180: steps 5, 0 and 0, so red 255 alone.
        return nearestPaletteColour(
            {CUBE_LEVELS[cube / 36], CUBE_LEVELS[cube / 6 % 6], CUBE_LEVELS[cube % 6]});
    }
    const int grey = 8 + 10 * (colour - 232);
    return nearestPaletteColour({grey, grey, grey});
}

}  // namespace kit
