#include "forms/field_colours.h"

namespace forms {

std::uint8_t fieldColours(std::uint8_t attribute) {
    const int background = attribute / 16;
    const int foreground = attribute & 15;
    // The old background becomes the text colour; the new background is the colour one
    // below the old foreground, taken as 0 to 7, and black stays black (its cells then show
    // the exact inverse).
    const int newBackground = foreground == 0 ? 0 : (foreground - 1) % 8;
    return static_cast<std::uint8_t>(newBackground * 16 + background % 16);
}

std::uint8_t highlightColours(std::uint8_t attribute) {
    const int newForeground = attribute / 16;  // 0 to 15: the blink bit gives intensity
    const int newBackground = attribute & 7;
    return static_cast<std::uint8_t>(newBackground * 16 + newForeground);
}

}  // namespace forms
