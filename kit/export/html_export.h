// A form as one self-contained web page: the screen in its colours with a real HTML form
// over it, an input on each field's cells; exported as a file, or served for data entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// The text escaped for HTML text and attribute values (& < > " ').
std::string escapeHtml(std::string_view text);

// The page: shown (the screen to draw, field colours already painted) in a monospace <pre>,
// and when withInputs a <form> with one <input> over each field of form.
std::string htmlPage(const forms::Form& form, const forms::Screen& shown, bool withInputs);

// What the page served for data entry holds beyond the exported one; every text is UTF-8.
struct EntryPage {
    std::vector<std::string> values;    // the text of each field's input, in field order
    std::vector<std::string> problems;  // why each field was refused; empty when it was not
    std::string message;                // the message line ("Record 3 saved"); may be empty
};

// The exported page with inputs holding entry's values, in a <form method="post"> with a
// submit button below the screen and a line for messages. A field's problem is a
// <p id="problem-N"> there (N the field's number), its input aria-invalid and described by it.
std::string entryPage(const forms::Form& form, const forms::Screen& shown, const EntryPage& entry);

}  // namespace kit
