// The 16 colours of the text palette, written out here for the tests apart from the
// console's own table on purpose: an independent oracle that the programs' colours are
// checked against, not a copy to be kept in step with the production code.
#pragma once

namespace testsupport {

// A palette colour as red, green and blue intensities 0 to 255.
struct PaletteColour {
    int red, green, blue;
};

// The colour of each palette number 0 to 15: black, blue, green, cyan, red, magenta, brown,
// light grey, then their bright forms from dark grey to white.
extern const PaletteColour TEXT_PALETTE[16];

}  // namespace testsupport
