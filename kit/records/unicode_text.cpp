/*
 * Turns utf8proc's C calls, with their status codes and allocated buffers, into standard strings
 * and optionals. Composing and case folding share one helper, which owns the library's buffer and
 * falls back to its input. The rest works on single code points or on decoded text, so a caller
 * decodes with codePointsOf first and encodes with utf8Of last. Nothing is kept between calls.
 */
#include "kit/records/unicode_text.h"

#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kit {

namespace {

// utf8 mapped by utf8proc with the options; the text itself when it cannot be.
std::string mapped(std::string_view utf8, int options) {
    utf8proc_uint8_t* out = nullptr;
    // The length is passed and no null-terminated option is set, so a zero byte inside the text
    // does not end it.
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
        static_cast<utf8proc_ssize_t>(utf8.size()), &out, static_cast<utf8proc_option_t>(options));
    // Takes over the malloc buffer before the length is looked at, so that both returns free it;
    // after an error out is null.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    if (length < 0) return std::string(utf8);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<std::u32string> codePointsOf(std::string_view utf8) {
    std::u32string codePoints;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    std::size_t at = 0;
    while (at < utf8.size()) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t taken =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(utf8.size() - at), &c);
        // One bad sequence refuses the whole text. The test also keeps the loop from standing
        // still, since at grows by taken. Empty text gives an empty string, not nothing.
        if (taken <= 0 || c < 0) return std::nullopt;
        codePoints += static_cast<char32_t>(c);
        at += static_cast<std::size_t>(taken);
    }
    return codePoints;
}

std::string utf8Of(std::u32string_view codePoints) {
    std::string utf8;
    for (const char32_t c : codePoints) {
        // Four bytes hold the longest UTF-8 form. A value above U+10FFFF gets length 0 and adds
        // nothing.
        utf8proc_uint8_t bytes[4];
        const utf8proc_ssize_t length =
            utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
        utf8.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }
    return utf8;
}

std::string nfc(std::string_view utf8) {
    return mapped(utf8, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

std::string caseFolded(std::string_view utf8) {
    // Folding can lengthen text: "Straße" and "STRASSE" both become "strasse".
    return mapped(utf8, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
}

char32_t upperCase(char32_t c) {
    // One code point gives one code point, so text changed this way keeps its number of
    // characters, unlike with caseFolded.
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t lowerCase(char32_t c) {
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

std::optional<std::string_view> excludedCategory(char32_t c) {
    // Tab and line feed are control characters here although isWhiteSpace accepts them, so it
    // matters which of the two is asked first.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_CC:
            return "a control character";
        case UTF8PROC_CATEGORY_CF:
            return "a format character";
        case UTF8PROC_CATEGORY_CN:
            return "an unassigned code point";
        case UTF8PROC_CATEGORY_CO:
            return "a private-use character";
        case UTF8PROC_CATEGORY_CS:
            return "a surrogate";
        default:
            return std::nullopt;
    }
}

bool isWhiteSpace(char32_t c) {
    // The characters listed by value are outside category Zs: the controls are Cc, U+2028 is Zl
    // and U+2029 is Zp.
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 ||
           utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

std::u32string_view trimmedWhiteSpace(std::u32string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    // Still a view into the caller's characters, valid only as long as they are; text of white
    // space alone comes back empty.
    return text;
}

std::size_t cellsOf(std::u32string_view text) {
    std::size_t cells = 0;
    for (const char32_t c : text) {
        const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
        if (width > 0) cells += static_cast<std::size_t>(width);
    }
    return cells;
}

std::string codePointName(char32_t c) {
    // Enough for "U+", eight hexadecimal digits and the end mark. Four digits are the least, so a
    // tab is U+0009, while U+1F600 takes five.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

}  // namespace kit
