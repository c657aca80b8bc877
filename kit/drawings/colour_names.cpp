/*
 * Tries the text as a whole decimal number first, then as a name; the index in COLOUR_NAMES is the
 * colour number.
 */
#include "kit/drawings/colour_names.h"

#include <algorithm>
#include <charconv>

#include "console/ascii.h"

namespace kit {

std::optional<int> colourNamed(std::string_view text) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // Without the sign test "-1" would parse and pass the upper limit below.
    if (!text.empty() && text[0] != '-' && text[0] != '+' && error == std::errc() && stop == end) {
        return number <= 15 ? std::optional<int>(number) : std::nullopt;
    }
    for (std::size_t colour = 0; colour < COLOUR_NAMES.size(); ++colour) {
        const std::string_view name = COLOUR_NAMES[colour];
        // The sizes are compared first because std::equal reads as many bytes of text as name has.
        if (name.size() == text.size() &&
            std::equal(name.begin(), name.end(), text.begin(),
                       [](char a, char b) { return a == console::lowerAscii(b); })) {
            return static_cast<int>(colour);
        }
    }
    return std::nullopt;
}

}  // namespace kit
