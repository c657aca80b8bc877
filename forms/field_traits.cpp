/*
 * Translates field types to and from their spellings by searching one shared list, so both
 * directions agree and a new type needs its pair there.
 */
#include "forms/field_traits.h"

#include <array>
#include <string_view>
#include <utility>

namespace forms {

namespace {

constexpr std::array<std::pair<FieldType, const char*>, 7> TYPE_NAMES = {{
    {FieldType::Text, "text"},
    {FieldType::Integer, "integer"},
    {FieldType::Decimal, "decimal"},
    {FieldType::Date, "date"},
    {FieldType::Choice, "choice"},
    {FieldType::Email, "email"},
    {FieldType::Tel, "tel"},
}};

}  // namespace

const char* typeName(FieldType type) {
    for (const auto& [each, name] : TYPE_NAMES) {
        if (each == type) return name;
    }
    return "text";
}

// The match is exact, case included: "date" gives Date, "Date" gives nothing.
std::optional<FieldType> typeNamed(std::string_view name) {
    for (const auto& [each, spelled] : TYPE_NAMES) {
        if (name == spelled) return each;
    }
    return std::nullopt;
}

}  // namespace forms
