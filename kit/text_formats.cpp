/*
 * Converts text between CP437 and UTF-8 and quotes UTF-8 for JSON and CSV. Going to UTF-8 cannot
 * fail, as each byte has a glyph; coming back can, so that direction goes on past a bad character,
 * counts it and keeps the first one for the caller to report. The quoting functions work byte by
 * byte and pass bytes from 80h up unchanged.
 */
#include "kit/text_formats.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace kit {

std::string cp437ToUtf8(std::string_view cp437) {
    std::string utf8;
    // Three bytes are the most a CP437 glyph takes in UTF-8, so the string does not grow again.
    utf8.reserve(cp437.size() * 3);
    for (const char byte : cp437) appendGlyph(utf8, static_cast<std::uint8_t>(byte));
    return utf8;
}

void appendGlyph(std::string& utf8, std::uint8_t cp437) {
    char buffer[4];
    const int n = console::encodeUtf8(console::cp437Glyph(cp437), buffer);
    utf8.append(buffer, static_cast<std::size_t>(n));
}

Cp437Text utf8ToCp437(std::string_view utf8) {
    constexpr char32_t NOT_UTF8 = 0xFFFD;
    Cp437Text text;
    while (!utf8.empty()) {
        const auto lead = static_cast<unsigned char>(utf8[0]);
        char32_t codePoint = lead;
        std::size_t length = 1;
        if (lead >= 0x80) {
            const console::Utf8Char character = console::decodeUtf8(utf8);
            const bool whole = character.status == console::DecodeStatus::Key;
            codePoint = whole ? character.codePoint : NOT_UTF8;
            // A sequence cut off at the end of the text is one bad character.
            length = character.status == console::DecodeStatus::Incomplete ? utf8.size()
                                                                           : character.length;
        }
        // Control characters are turned away before the lookup: a typed 01h must not pass for the
        // glyph of byte 01h.
        const bool control = codePoint < 0x20 || codePoint == 0x7F;
        const int byte = control ? -1 : console::cp437FromUnicode(codePoint);
        if (byte >= 0) {
            text.bytes += static_cast<char>(byte);
        } else if (!text.unmapped) {
            text.unmapped = codePoint;
        }
        // Counts characters without a byte too, so characters can exceed bytes.size().
        ++text.characters;
        utf8.remove_prefix(length);
    }
    return text;
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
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
        // The added quote doubles this one: say "hi" becomes "say ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace kit
