/*
 * Builds JSON strings and CSV fields byte by byte. Bytes of 80h and above pass through unchanged,
 * which keeps multi-byte UTF-8 characters whole.
 */
#include "kit/records/text_formats.h"

#include <cstdio>

namespace kit {

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        // Where char is signed, bytes from 80h up would be negative and fall under the 0x20 test
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string csvField(std::string_view text) {
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csvLine(std::span<const std::string> cells) {
    // RFC 4180 ends every CSV line with CR LF.
    constexpr std::string_view LINE_END = "\r\n";
    // csvField leaves an empty text unquoted, so this line would otherwise be a bare CR LF.
    if (cells.size() == 1 && cells[0].empty()) return "\"\"" + std::string(LINE_END);
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ',';
        line += csvField(cells[i]);
    }
    return line + std::string(LINE_END);
}

}  // namespace kit
