// The 16 text colours by number or by name, as --fg and --bg take them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kit {

// The name of each colour number, a blank written as "-".
inline constexpr std::array<std::string_view, 16> COLOUR_NAMES = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light-grey",    "dark-grey", "light-blue", "light-green", "light-cyan",
    "light-red", "light-magenta", "yellow",    "white"};

// The colour that text names: a number 0 to 15, or a name of COLOUR_NAMES in any case.
std::optional<int> colourNamed(std::string_view text);

}  // namespace kit
