// A form as one self-contained web page: the screen in its colours with a real HTML form
// over it, an input on each field's cells.
#pragma once

#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

// The text escaped for HTML text and attribute values (& < > " ').
std::string escapeHtml(std::string_view text);

// The page: shown (the screen to draw, field colours already painted) in a monospace <pre>,
// and when withInputs a <form> with one <input> over each field of form.
std::string htmlPage(const forms::Form& form, const forms::Screen& shown, bool withInputs);

}  // namespace kit
