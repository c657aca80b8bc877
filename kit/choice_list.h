// The list F4 opens on a choice field, of any length: the choices a box of one line shows
// from a given one on, and the choice a typed number or beginning of a value picks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

// A page of the list: the choices from first on, as "1 J Junior, 2 A Adult", as many as
// fit in measure characters (at least one, cut by the box when even it does not fit).
struct ChoicePage {
    std::string text;  // UTF-8
    std::size_t first = 0;
    std::size_t count = 0;
};
ChoicePage choicePage(const std::vector<forms::Choice>& choices, std::size_t first,
                      std::size_t measure);

// The index of the choice that typed picks: its number in the list (1 for the first), or
// the value (or its text) that the checker completes it to, as on leaving the field;
// nothing when it picks none or could be several.
std::optional<std::size_t> pickedChoice(const forms::Field& field, std::string_view typed);

}  // namespace kit
