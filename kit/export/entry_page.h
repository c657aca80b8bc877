// The page scrkit serve gives for data entry: one HTML and one style sheet with two layouts.
// Wide enough for 80 columns at a readable size, the drawn screen scaled to the width with
// an input over each field; narrower, a one-column form of the screen's title, each field's
// label above a full-width input, and the button after the last field. A refused record
// comes back with a summary of its problems at the top and each problem beside its field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// What the page holds beyond the form; every text is UTF-8.
struct EntryPage {
    std::vector<std::string> values;    // the text of each field's input, in field order
    std::vector<std::string> problems;  // why each field was refused; empty when it was not
    std::string message;                // the message line ("Record 3 saved"); may be empty
    bool saved = false;                 // the message says a record was saved
    std::string token = {};             // the submission token the form posts back; none: empty
};

// The path of the page's script: it selects a field's default when the field is focused,
// has the browser say the form's own words for what it refuses, and moves to a field from
// the summary of problems. The page works without it.
inline constexpr std::string_view ENTRY_SCRIPT_PATH = "/form.js";

// The page: shown is the screen in field colours, freshValues the text of each input on a
// new record (the default a focus selects). A field's problem is a <p id="problem-N"> beside
// it (N the field's number), its input aria-invalid and described by it. The submission
// token is a hidden input named SUBMISSION_TOKEN_NAME.
std::string entryPage(const forms::Form& form, const forms::Screen& shown,
                      const std::vector<std::string>& freshValues, const EntryPage& entry);

// The script at ENTRY_SCRIPT_PATH.
std::string_view entryScript();

}  // namespace kit
