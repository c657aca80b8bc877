#include "kit/record_check.h"

namespace kit {

std::string withoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view{}
                                                      : text.substr(0, last + 1));
}

bool isNumber(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    int digits = 0;
    int points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1;
}

std::optional<RecordProblem> checkRecord(const forms::Form& form,
                                         const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < form.fields.size() && i < texts.size(); ++i) {
        const forms::Field& field = form.fields[i];
        const std::string text = withoutTrailingBlanks(texts[i]);
        if (field.necessary && text.empty()) {
            return RecordProblem{i, field.label + " must be filled in."};
        }
        if (field.numeric && !text.empty() && !isNumber(text)) {
            return RecordProblem{i, field.label + " must be a number."};
        }
    }
    return std::nullopt;
}

}  // namespace kit
