/*
 * Shows a field's choices as numbered pages of text and turns what was typed back into an index.
 * Both sides count from 1 in the text and from 0 in the code, so the number shown for a choice is
 * the number that picks it.
 */
#include "kit/choice_list.h"

#include <climits>

#include "kit/records/field_value_check.h"
#include "kit/records/unicode_text.h"

namespace kit {

ChoicePage choicePage(const std::vector<forms::Choice>& choices, std::size_t first,
                      std::size_t measure) {
    ChoicePage page;
    page.first = first;
    std::size_t used = 0;
    for (std::size_t i = first; i < choices.size(); ++i) {
        std::string entry = std::to_string(i + 1) + " " + choices[i].value;
        if (!choices[i].text.empty()) entry += " " + choices[i].text;
        if (page.count > 0) entry.insert(0, ", ");
        const std::size_t length = codePointsOf(entry).value_or(U"").size();
        // With measure 20, "1 Jan" uses 5, ", 2 Feb" and ", 3 Mar" 7 each: 19, and a fourth entry
        // would make 26.
        if (page.count > 0 && used + length > measure) break;
        page.text += entry;
        used += length;
        ++page.count;
    }
    return page;
}

std::optional<std::size_t> pickedChoice(const forms::Field& field, std::string_view typed) {
    const std::vector<forms::Choice>& choices = field.traits.choices;
    // Exact values go before list numbers: where "5" is the thirteenth value, typing 5 gives index
    // 12, not 4.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].value == typed) return i;  // a value that is a number is itself
    }
    if (const std::optional<std::int64_t> number = integerOf(typed);
        number && *number >= 1 && static_cast<std::uint64_t>(*number) <= choices.size()) {
        return static_cast<std::size_t>(*number - 1);
    }
    const ValueCheck checked = checkValue(field, typed, INT_MAX, 0);
    if (checked.refusal || checked.value.empty()) return std::nullopt;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].value == checked.value) return i;
    }
    return std::nullopt;
}

}  // namespace kit
