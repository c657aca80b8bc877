// JSON that people write (define's tables, FORM.fields.json) read safely: nested at most
// JSON_DEPTH_LIMIT levels, no key twice in one object, every refusal said with its place.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Deeper than a field table ever needs (array, entry, choices, choice), shallow enough that
// no reader of the value runs out of stack.
inline constexpr int JSON_DEPTH_LIMIT = 32;

struct JsonDocument {
    nlohmann::json value;
    // Why the text is refused: "line 1, column 33: nested deeper than 32 levels", "line 2,
    // column 5: not JSON", "record 2: key \"row\" twice" (the element of the outermost array).
    std::optional<std::string> problem;
};

// Parses text as one JSON value. The nesting is measured before the parser sees the text.
JsonDocument readJsonDocument(std::string_view text);

// Where in text the byte numbered byte (from 1) stands: "line 2, column 5".
std::string lineAndColumn(std::string_view text, std::size_t byte);

}  // namespace kit
