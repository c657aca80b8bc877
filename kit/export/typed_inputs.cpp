#include "kit/export/typed_inputs.h"

#include <algorithm>

#include "kit/export/html_export.h"

namespace kit {

namespace {

// The id of the list of a choice field's values.
std::string choicesId(const forms::Field& field) {
    return "choices-" + std::to_string(field.number);
}

}  // namespace

const char* inputTypeOf(const forms::Field& field) {
    if (!field.spec.given) return "text";
    if (field.spec.type == forms::FieldType::Email) return "email";
    if (field.spec.type == forms::FieldType::Tel) return "tel";
    return "text";
}

std::string typedInputAttributes(const forms::Field& field) {
    const forms::FieldSpec& spec = field.spec;
    std::string attributes;
    std::string pattern = spec.pattern;
    switch (spec.type) {
        case forms::FieldType::Integer:
            attributes += " inputmode=\"numeric\"";
            if (pattern.empty()) pattern = "[+\\-]?[0-9]+";
            break;
        case forms::FieldType::Decimal:
            attributes += " inputmode=\"decimal\"";
            if (pattern.empty()) {
                pattern = "[+\\-]?([0-9]+([" + std::string(spec.decimalComma ? ".," : ".") +
                          "][0-9]{0," + std::to_string(spec.places) + "})?|[" +
                          (spec.decimalComma ? ".," : ".") + "][0-9]{1," +
                          std::to_string(std::max(spec.places, 1)) + "})";
            }
            break;
        case forms::FieldType::Date:
            attributes += " inputmode=\"numeric\"";
            // The format where it fits: not over the day of a date in three parts.
            if (forms::dateFormatOf(spec).size() <= static_cast<std::size_t>(field.length)) {
                attributes += " placeholder=\"" + escapeHtml(forms::dateFormatOf(spec)) + "\"";
            }
            break;
        case forms::FieldType::Choice:
            attributes += " list=\"" + choicesId(field) + "\"";
            break;
        case forms::FieldType::Text:
            // An entry that names no type keeps the .DEF's numeric flag, as the checker does.
            if (field.numeric && !spec.typeGiven) {
                attributes += " inputmode=\"decimal\"";
                if (pattern.empty()) pattern = NUMBER_PATTERN;
            }
            break;
        default:
            break;
    }
    // The browser matches what is typed; a case rule changes that first, so only the server
    // can match the pattern then.
    if (spec.letterCase == forms::LetterCase::Upper) attributes += " autocapitalize=\"characters\"";
    if (!pattern.empty() && spec.letterCase == forms::LetterCase::AsTyped) {
        attributes += " pattern=\"" + escapeHtml(pattern) + "\"";
    }
    if (!spec.help.empty()) attributes += " title=\"" + escapeHtml(spec.help) + "\"";
    return attributes;
}

std::string choiceList(const forms::Field& field) {
    if (!field.spec.given || field.spec.type != forms::FieldType::Choice) return {};
    std::string list = "<datalist id=\"" + choicesId(field) + "\">";
    for (const forms::Choice& choice : field.spec.choices) {
        list += "<option value=\"" + escapeHtml(choice.value) + "\">" + escapeHtml(choice.text) +
                "</option>";
    }
    return list + "</datalist>";
}

}  // namespace kit
