/*
 * Works out what the browser needs to check a form field: the attributes of its input or list and
 * the words for a value that fails. The words come from the checker itself: a sample meant to be
 * wrong is given to checkValue, and its refusal, with {value} where the sample stood, goes into a
 * data- attribute. A sample that is not refused in the expected way yields no attribute. The path
 * depends on the kind of field: a choice list first, then a single date, then the other inputs.
 */
#include "kit/export/entry_controls.h"

#include <algorithm>
#include <array>
#include <optional>

#include "kit/export/html_export.h"
#include "kit/export/typed_inputs.h"
#include "kit/records/calendar_date.h"
#include "kit/records/field_names.h"
#include "kit/records/field_value_check.h"

namespace kit {

namespace {

// Where the value the script puts in stands in a message.
constexpr std::string_view VALUE_MARK = "{value}";

// The cells of the whole value: the field's own and those of the fields that name it in join. A
// field without a name counts only its own, since an empty name would match every field with an
// empty join.
int cellsOf(const forms::Form& form, const forms::Field& field) {
    int cells = field.length;
    for (const forms::Field& other : form.fields) {
        if (!field.traits.name.empty() && other.traits.join == field.traits.name)
            cells += other.length;
    }
    return cells;
}

// The checker's refusal of sample, where it shows sample as shownAs (sample itself, or
// quoted), with sample marked as the value: the words the server gives for any value refused
// the same way.
std::optional<std::string> refusalWords(const forms::Form& form, const forms::Field& field,
                                        const std::string& sample, const std::string& shownAs) {
    const ValueCheck checked = checkValue(field, sample, cellsOf(form, field), today());
    if (!checked.refusal) return std::nullopt;
    std::string words = *checked.refusal;
    if (shownAs.empty()) return words;
    const std::size_t at = words.find(shownAs);
    if (at == std::string::npos) return std::nullopt;
    std::string marked = shownAs;
    // sample has to occur in shownAs. For the sample x shown quoted, "x" in the words becomes
    // "{value}", the quotes kept.
    marked.replace(marked.find(sample), sample.size(), VALUE_MARK);
    return words.replace(at, shownAs.size(), marked);
}

std::string dataAttribute(std::string_view name, const std::optional<std::string>& words) {
    if (!words) return {};
    return " data-" + std::string(name) + "=\"" + escapeHtml(*words) + "\"";
}

bool isOneDate(const forms::Form& form, const forms::Field& field) {
    return field.traits.type == forms::FieldType::Date && holdsWholeValue(form, field);
}

std::optional<DateNumber> limitDate(const std::optional<forms::Limit>& limit) {
    if (!limit) return std::nullopt;
    // A limit of today is worked out at each call, so a page keeps the date on which it was made.
    return limit->today ? today() : limit->value;
}

}  // namespace

bool holdsWholeValue(const forms::Form& form, const forms::Field& field) {
    if (!field.traits.given || !field.traits.join.empty()) return false;
    return cellsOf(form, field) == field.length;
}

std::string autocompleteOf(const forms::Field& field) {
    // The type goes before the name. A name must match in full, whatever its case: PHONE gives
    // tel, work_phone gives off.
    if (field.traits.type == forms::FieldType::Email) return "email";
    if (field.traits.type == forms::FieldType::Tel) return "tel";
    std::string name = field.traits.name;
    std::ranges::transform(name, name.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    if (name == "email" || name == "e_mail" || name == "email_address") return "email";
    if (name == "tel" || name == "phone" || name == "telephone" || name == "mobile") return "tel";
    if (name == "surname" || name == "family_name" || name == "last_name") return "family-name";
    if (name == "first_name" || name == "given_name" || name == "forename") return "given-name";
    if (name == "name" || name == "full_name") return "name";
    return "off";
}

bool isChoiceList(const forms::Field& field) {
    return field.traits.given && field.traits.type == forms::FieldType::Choice &&
           field.traits.join.empty() && !field.traits.choices.empty();
}

std::string choiceOptions(const forms::Field& field, std::string_view value) {
    // An empty or unlisted value selects none of the options below, and the browser then shows
    // this first, blank one, which on a required list counts as no choice.
    std::string options = "<option value=\"\"></option>";
    for (const forms::Choice& choice : field.traits.choices) {
        options += "<option value=\"" + escapeHtml(choice.value) + "\"" +
                   (choice.value == value ? " selected" : "") + ">" + escapeHtml(choice.value) +
                   (choice.text.empty() ? "" : " (" + escapeHtml(choice.text) + ")") + "</option>";
    }
    return options;
}

std::string controlValue(const forms::Form& form, const forms::Field& field,
                         std::string_view value) {
    return isOneDate(form, field) ? isoDateText(field, value) : std::string(value);
}

std::string typedControlAttributes(const forms::Form& form, const forms::Field& field) {
    const forms::FieldTraits& traits = field.traits;
    std::string attributes;
    // Done before the early returns below, so that lists and dates get it too. The sample is the
    // empty value, which leaves nothing to mark.
    if (field.necessary) attributes += dataAttribute("missing", refusalWords(form, field, "", ""));
    if (isChoiceList(field)) return attributes;
    if (isOneDate(form, field)) {
        // The browser's date input: it posts ISO 8601 and checks the limits.
        const std::string format = forms::dateFormatOf(traits);
        attributes += " data-format=\"" + escapeHtml(format) + "\"";
        // The checker is given its sample in the field's own date format, while min and max are in
        // ISO 8601.
        const auto formatted = [&](DateNumber date) {
            return fieldFormatDateText(field, isoText(date));
        };
        if (const auto least = limitDate(traits.min)) {
            attributes += " min=\"" + isoText(*least) + "\"";
            const std::string sample = formatted(10101);  // 1 January of the year 1
            // The sample lies below any later limit and so draws the refusal wanted. With the
            // limit itself at 10101 no date lies under it and no words are needed.
            if (*least > 10101) {
                attributes += dataAttribute("under", refusalWords(form, field, sample, sample));
            }
        }
        if (const auto most = limitDate(traits.max)) {
            attributes += " max=\"" + isoText(*most) + "\"";
            const std::string sample = formatted(99991231);
            // As with the lower limit: 99991231 is above every earlier limit, and at that limit no
            // words are needed.
            if (*most < 99991231) {
                attributes += dataAttribute("over", refusalWords(form, field, sample, sample));
            }
        }
        return attributes;
    }
    attributes += typedInputAttributes(field);
    const bool numberByDef =
        traits.type == forms::FieldType::Text && field.numeric && !traits.typeGiven;
    if (traits.type == forms::FieldType::Email || (numberByDef && traits.pattern.empty())) {
        // x is neither an address nor a number, so one sample serves both.
        attributes += dataAttribute("mismatch", refusalWords(form, field, "x", "\"x\""));
    } else if (!traits.pattern.empty() && traits.letterCase == forms::LetterCase::AsTyped) {
        // A sample the pattern refuses, its refusal the one every such value has.
        for (const std::string sample : {"x", "0", "xx", "00"}) {
            const auto words = refusalWords(form, field, sample, "\"" + sample + "\"");
            // The ending tells the pattern's refusal from one for another reason, which is passed
            // over. A pattern for digits refuses x at once; one that accepts both x and 0 is tried
            // with xx.
            if (words && words->ends_with(traits.help.empty() ? traits.pattern : traits.help)) {
                attributes += dataAttribute("mismatch", words);
                // A further match would write data-mismatch a second time. When none of the four
                // samples fits, the attribute is left out.
                break;
            }
        }
    }
    return attributes;
}

}  // namespace kit
