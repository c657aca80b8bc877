// A form as one self-contained web page: the screen in its colours with a real HTML form
// over it, an input on each field's cells, as scrkit export writes it.
#pragma once

#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

// A number as a numeric field takes it, as an input's pattern: an optional sign, digits with
// at most one decimal point. Valid under both the u and the v flag of the pattern attribute.
inline constexpr std::string_view NUMBER_PATTERN = "[+\\-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)";

// The text escaped for HTML text and attribute values (& < > " ').
std::string escapeHtml(std::string_view text);

// The page: shown (the screen to draw, field colours already painted) in a monospace <pre>,
// and when withInputs a <form> with one <input> over each field of form.
std::string htmlPage(const forms::Form& form, const forms::Screen& shown, bool withInputs);

}  // namespace kit
