// The one check of a typed field's value, used alike by fill (each typed character and the
// field's text), serve (each posted value) and the stores: what the field takes, the value
// it stores (NFC, case, decimals, ISO dates, completed choices) and why it refuses one, in
// words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "forms/form.h"
#include "kit/records/calendar_date.h"

namespace kit {

// What the field holds, as a refusal ends: "a number with 2 decimals, such as 25.50".
std::string holdsWords(const forms::Field& field);

// Why the field does not take the typed character, or nothing: 'Amount paid: "," is not
// taken here; it holds a number with 2 decimals, such as 25.50'. Every type refuses the
// characters of the categories Cc, Cf, Cn, Co and Cs; numbers, dates and telephone numbers
// take only their own characters, e-mail addresses no white space.
std::optional<std::string> characterRefusal(const forms::Field& field, char32_t character);

// The typed character as the field keeps it: in capitals or small letters by its case rule.
char32_t typedCharacter(const forms::Field& field, char32_t character);

// The words for a text wider than the field: 'Initial: "漢" takes 2 cells; the field has 1'.
std::string widthRefusal(const forms::Field& field, std::string_view utf8, std::size_t width,
                         int cells);

// A checked value: what the record stores, or why it is refused.
struct ValueCheck {
    std::string value;  // UTF-8, normalised; empty for a blank value
    std::optional<std::string> refusal;
};

// Checks UTF-8 text as the value of the field, which has cells cells (the field's length, or
// its parts' together when others join it): blank (only white space) is empty; leading and
// trailing white space is removed; each character as characterRefusal says; NFC, then the
// case rule; at most cells cells; the type's form and limits (dates against today, YYYYMMDD);
// the pattern. A necessary field must not be empty.
ValueCheck checkValue(const forms::Field& field, std::string_view utf8, int cells,
                      DateNumber today);

// A date field's text written again in another date format: exactly in the format from
// (digits and separators), the same day, month and year in the format to; other text, and
// any text of another field, as it is. The page's date input shows ISO 8601 and posts it;
// the server checks it in the field's format.
std::string isoDateText(const forms::Field& field, std::string_view text);
std::string fieldFormatDateText(const forms::Field& field, std::string_view text);

// Why a pattern cannot be used as the browser's pattern attribute uses it (ECMAScript syntax,
// the whole value matched), or nothing.
std::optional<std::string> patternProblem(std::string_view pattern);

// A whole number as integer fields and limits take it (optional sign, digits), or nothing.
std::optional<std::int64_t> integerOf(std::string_view text);

// A decimal in minor units with the places ("25.5" with 2 places is 2550): optional sign,
// digits and at most one separator ("." or, with comma, also ","), at most places decimals;
// nothing for anything else.
std::optional<std::int64_t> minorUnitsOf(std::string_view text, int places, bool comma);

// Minor units written with the places: 2550 with 2 places is "25.50".
std::string decimalText(std::int64_t minorUnits, int places);

}  // namespace kit
