/*
 * Parses JSON in two passes: a plain scan measures the nesting first, so that the parser never
 * meets text deeper than the limit, then the parser runs with a callback that watches for repeated
 * keys. The callback stops the parse by throwing, and each exception becomes one problem text. A
 * refused document keeps a null value, so callers must look at problem first.
 */
#include "kit/json_document.h"

#include <algorithm>
#include <set>
#include <vector>

namespace kit {

namespace {

// The offset of the first "[" or "{" (outside strings) that opens a level beyond the limit.
std::optional<std::size_t> tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that the quote in \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 32, the 33rd level open at once is refused, and its bracket's offset
            // is returned.
            if (++depth > JSON_DEPTH_LIMIT) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// A key met twice in one object, and the element of the outermost array it is in.
struct RepeatedKey {
    std::string key;
    std::size_t element = 0;  // from 1; 0 when the outermost value is not an array
};

}  // namespace

std::string lineAndColumn(std::string_view text, std::size_t byte) {
    const std::string_view before = text.substr(0, std::min(byte > 0 ? byte - 1 : 0, text.size()));
    const std::size_t lineStart = before.rfind('\n');
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const std::size_t column =
        before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

JsonDocument readJsonDocument(std::string_view text) {
    JsonDocument document;
    if (const auto deep = tooDeep(text)) {
        document.problem = lineAndColumn(text, *deep + 1) + ": nested deeper than " +
                           std::to_string(JSON_DEPTH_LIMIT) + " levels";
        return document;
    }
    // A stack with one set for each open object, so the same key in a nested or neighbouring
    // object is no repeat.
    std::vector<std::set<std::string>> keys;  // those of each object being read
    std::size_t elements = 0;
    bool outerArray = false;
    const auto callback = [&](int depth, nlohmann::json::parse_event_t event,
                              nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (depth == 0 && event == Event::array_start) outerArray = true;
        // Depth 1 is directly inside the outermost value. Members of an outermost object are
        // counted too, but outerArray then makes the reported element 0.
        if (depth == 1 && (event == Event::object_start || event == Event::array_start ||
                           event == Event::value)) {
            ++elements;
        }
        if (event == Event::object_start) keys.emplace_back();
        if (event == Event::object_end && !keys.empty()) keys.pop_back();
        if (event == Event::key && !keys.empty()) {
            const std::string key = parsed.get<std::string>();
            if (!keys.back().insert(key).second) {
                throw RepeatedKey{key, outerArray ? elements : 0};
            }
        }
        return true;
    };
    try {
        document.value = nlohmann::json::parse(text, callback);
    } catch (const nlohmann::json::parse_error& error) {
        document.problem = lineAndColumn(text, error.byte) + ": not JSON";
    } catch (const nlohmann::json::out_of_range&) {
        // A number beyond what a double holds ("1e999"): the parser says no more of where.
        document.problem = "not JSON that can be read: a number out of range";
    } catch (const RepeatedKey& repeated) {
        // Dumping the key adds its quotes and escapes control characters; replace keeps dump from
        // throwing on malformed UTF-8.
        const std::string key = nlohmann::json(repeated.key)
                                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        document.problem =
            (repeated.element > 0 ? "record " + std::to_string(repeated.element) + ": "
                                  : std::string()) +
            "key " + key + " twice";
    }
    return document;
}

}  // namespace kit
