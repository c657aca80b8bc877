#include "console/utf8.h"

namespace console {

Utf8Decoded decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {Utf8Status::Character, 1, lead};
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The range the byte after the lead may take: narrower than 80h to BFh after the leads
    // whose sequences would otherwise hold overlong forms, surrogates or values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // below U+0800: overlong
        if (lead == 0xED) high = 0x9F;  // U+D800 to U+DFFF: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // below U+10000: overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return {Utf8Status::Malformed, 1, 0};  // a continuation byte, or no lead of UTF-8
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= bytes.size()) return {Utf8Status::Truncated, bytes.size(), 0};
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte < low || byte > high) return {Utf8Status::Malformed, k, 0};
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return {Utf8Status::Character, length, codePoint};
}

bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        const Utf8Decoded decoded = decodeUtf8(text);
        if (decoded.status != Utf8Status::Character) return false;
        text.remove_prefix(decoded.length);
    }
    return true;
}

std::size_t encodeUtf8(char32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        codePoint = 0xFFFD;  // the replacement character
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

void appendUtf8(std::string& text, char32_t codePoint) {
    char bytes[UTF8_MAX_BYTES];
    text.append(bytes, encodeUtf8(codePoint, bytes));
}

}  // namespace console
