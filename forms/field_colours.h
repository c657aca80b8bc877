// The colours of a designed field's cells: the field colours of an accepted field and the
// highlight of a cell, both from the cell's attribute as it was (field_colours.cpp).
#pragma once

#include <cstdint>

namespace forms {

// The attribute of a cell of an accepted field, from the cell's attribute as it was: the
// old background as text colour, one below the old foreground (0 to 7) as background, no
// blink; a black foreground keeps a black background.
std::uint8_t fieldColours(std::uint8_t attribute);

// A highlighted cell's attribute: foreground and background swapped as the console's colour
// rule stores them (a blink bit becomes a bright foreground; a background takes the low
// three bits of the old foreground).
std::uint8_t highlightColours(std::uint8_t attribute);

}  // namespace forms
