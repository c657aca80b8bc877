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
    if (!field.traits.given) return "text";
    if (field.traits.type == forms::FieldType::Email) return "email";
    if (field.traits.type == forms::FieldType::Tel) return "tel";
    return "text";
}

std::string typedInputAttributes(const forms::Field& field) {
    const forms::FieldTraits& traits = field.traits;
    std::string attributes;
    std::string pattern = traits.pattern;
    switch (traits.type) {
        case forms::FieldType::Integer:
            attributes += " inputmode=\"numeric\"";
            if (pattern.empty()) pattern = "[+\\-]?[0-9]+";
            break;
        case forms::FieldType::Decimal:
            attributes += " inputmode=\"decimal\"";
            if (pattern.empty()) {
                pattern = "[+\\-]?([0-9]+([" + std::string(traits.decimalComma ? ".," : ".") +
                          "][0-9]{0," + std::to_string(traits.places) + "})?|[" +
                          (traits.decimalComma ? ".," : ".") + "][0-9]{1," +
                          std::to_string(std::max(traits.places, 1)) + "})";
            }
            break;
        case forms::FieldType::Date:
            attributes += " inputmode=\"numeric\"";
            // The format where it fits: not over the day of a date in three parts.
            if (forms::dateFormatOf(traits).size() <= static_cast<std::size_t>(field.length)) {
                attributes += " placeholder=\"" + escapeHtml(forms::dateFormatOf(traits)) + "\"";
            }
            break;
        case forms::FieldType::Choice:
            attributes += " list=\"" + choicesId(field) + "\"";
            break;
        case forms::FieldType::Text:
            // An entry that names no type keeps the .DEF's numeric flag, as the checker does.
            if (field.numeric && !traits.typeGiven) {
                attributes += " inputmode=\"decimal\"";
                if (pattern.empty()) pattern = NUMBER_PATTERN;
            }
            break;
        default:
            break;
    }
    // The browser matches what is typed; a case rule changes that first, so only the server
    // can match the pattern then.
    if (traits.letterCase == forms::LetterCase::Upper)
        attributes += " autocapitalize=\"characters\"";
    if (!pattern.empty() && traits.letterCase == forms::LetterCase::AsTyped) {
        attributes += " pattern=\"" + escapeHtml(pattern) + "\"";
    }
    if (!traits.help.empty()) attributes += " title=\"" + escapeHtml(traits.help) + "\"";
    return attributes;
}

std::string choiceList(const forms::Field& field) {
    if (!field.traits.given || field.traits.type != forms::FieldType::Choice) return {};
    std::string list = "<datalist id=\"" + choicesId(field) + "\">";
    for (const forms::Choice& choice : field.traits.choices) {
        list += "<option value=\"" + escapeHtml(choice.value) + "\">" + escapeHtml(choice.text) +
                "</option>";
    }
    return list + "</datalist>";
}

}  // namespace kit
