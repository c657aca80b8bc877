/*
 * Decodes a posted form body in one pass from left to right. Each pair is cut at '&' and '='
 * before its escapes are decoded, so that %26 and %3D can stand in a value, then checked and
 * stored at its field's index. The first fault ends the decoding with its message in error; fields
 * that were not posted are looked for only after the last pair.
 */
#include "kit/serve/form_body.h"

#include <optional>

#include "console/utf8.h"
#include "kit/cli/diagnostics.h"

namespace serve {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] != '%') {
            decoded += text[i];
        } else {
            // Both digits must lie inside the text: for "%2", i + 2 is 2 and so is the size, and
            // the text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return decoded;
}

}  // namespace

PostedRecord decodeFormBody(std::string_view body, const std::vector<std::string>& names,
                            const std::vector<std::string>& otherNames,
                            std::string_view tokenName) {
    PostedRecord record;
    std::vector<bool> given(names.size(), false);
    record.values.resize(names.size());
    while (!body.empty()) {
        const std::size_t end = body.find('&');
        const std::string_view pair = body.substr(0, end);
        // After the last pair end is npos, and npos + 1 would wrap to 0 and give the same body
        // again without end.
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const auto name = percentDecoded(pair.substr(0, equals));
        const auto value = percentDecoded(
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) {
            record.error = "the form data holds a % that is not followed by two hex digits";
            return record;
        }
        // The escapes of one character, such as %C3%BC, are UTF-8 only together, so the check
        // needs the decoded text.
        if (!console::isUtf8(*name) || !console::isUtf8(*value)) {
            record.error = "the form data is not UTF-8 text";
            return record;
        }
        if (!tokenName.empty() && *name == tokenName) {
            if (record.token) {
                record.error = "the submission token is given twice";
                return record;
            }
            record.token = *value;
            continue;
        }
        std::size_t field = 0;
        while (field < names.size() && names[field] != *name) ++field;
        if (field == names.size()) {
            field = 0;
            while (field < otherNames.size() && otherNames[field] != *name) ++field;
            // With the default empty otherNames the search stops at 0, which would pass for the
            // first field; names.size() is the one mark for a name not found.
            if (field == otherNames.size()) field = names.size();
        }
        if (field == names.size()) {
            record.error = "the form has no field " + kit::quotedName(*name);
            return record;
        }
        if (given[field]) {
            record.error = "the field " + kit::quotedName(*name) + " is given twice";
            return record;
        }
        given[field] = true;
        record.values[field] = *value;
    }
    for (std::size_t field = 0; field < names.size(); ++field) {
        if (!given[field]) {
            record.error = "the field " + kit::quotedName(names[field]) + " is missing";
            return record;
        }
    }
    return record;
}

}  // namespace serve
