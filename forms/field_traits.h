// What a form's field table (FORM.fields.json, beside the .SCR and .DEF) says of one field
// beyond the .DEF: its name in records, label, help line, type with its limits, pattern,
// letter case, the field it continues and whether the cursor runs on when it is full.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

enum class FieldType : std::uint8_t { Text, Integer, Decimal, Date, Choice, Email, Tel };

enum class LetterCase : std::uint8_t { AsTyped, Upper, Lower };

// One value a choice field takes, with the words that explain it (UTF-8; text may be empty).
struct Choice {
    std::string value;
    std::string text;
};

// A lower or upper limit: a number (an integer, a decimal in minor units) or a date as the
// number YYYYMMDD, or the day the value is checked on.
struct Limit {
    bool today = false;
    std::int64_t value = 0;
};

struct FieldTraits {
    bool given = false;  // an entry of the field table describes the field
    std::string name;    // the name in records (an identifier); empty: the label names it
    std::string label;   // UTF-8; empty: the label read off the screen
    std::string help;    // one line, UTF-8
    FieldType type = FieldType::Text;
    bool typeGiven = false;
    std::optional<Limit> min;
    std::optional<Limit> max;
    int places = 2;             // decimal
    bool decimalComma = false;  // decimal: "," is taken as "."
    std::string format;         // date: "DD.MM.YYYY"; empty is YYYY-MM-DD
    std::vector<Choice> choices;
    std::string pattern;  // the whole value must match it; empty: none
    LetterCase letterCase = LetterCase::AsTyped;
    std::string join;  // the name of the earlier field this one continues
    bool autoskip = false;
};

// The date format a field uses: its own, else ISO 8601.
inline const std::string& dateFormatOf(const FieldTraits& traits) {
    static const std::string ISO = "YYYY-MM-DD";
    return traits.format.empty() ? ISO : traits.format;
}

// The name of a type as the field table spells it ("integer").
const char* typeName(FieldType type);
// The type a name spells, or nothing.
std::optional<FieldType> typeNamed(std::string_view name);

}  // namespace forms
