/*
 * Pairs each field with its text by index, strips trailing blanks and stops at the first field
 * that fails.
 */
#include "kit/record_check.h"

#include "forms/field_text.h"

namespace kit {

std::string withoutTrailingBlanks(std::string_view text) {
    // Text of blanks alone gives npos and so an empty result; "5  " finds index 0 and keeps "5".
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view{}
                                                      : text.substr(0, last + 1));
}

std::optional<RecordProblem> checkRecord(const forms::Form& form,
                                         const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < form.fields.size() && i < texts.size(); ++i) {
        const forms::Field& field = form.fields[i];
        const std::string text = withoutTrailingBlanks(texts[i]);
        if (field.necessary && text.empty()) {
            return RecordProblem{i, field.label + " must be filled in."};
        }
        // An empty text passes here, so a numeric field that isn't necessary may stay blank.
        if (field.numeric && !text.empty() && !forms::isNumber(text)) {
            return RecordProblem{i, field.label + " must be a number."};
        }
    }
    return std::nullopt;
}

}  // namespace kit
