#include "kit/records/utf8_to_cp437.h"

#include <cstdio>

#include "console/cp437.h"

namespace kit {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Characters that change how a terminal shows what follows, or show nothing at all.
bool actsOnTerminal(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

std::string codePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

// The character as a message shows it: "U+20AC '€'", without the glyph when it would act.
std::string characterForMessage(char32_t codePoint) {
    std::string text = codePointName(codePoint);
    if (codePoint < 0x20 || codePoint == 0x7F || actsOnTerminal(codePoint)) return text;
    text += " '";
    if (codePoint < 0x10000) {
        char glyph[3];
        text.append(glyph, static_cast<std::size_t>(console::encodeUtf8(codePoint, glyph)));
    } else {  // beyond the basic plane, which encodeUtf8 covers
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    text += "'";
    return text;
}

}  // namespace

std::optional<Utf8Character> decodeUtf8Character(std::string_view utf8) {
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) return Utf8Character{lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (utf8.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (!isContinuation(byte)) return std::nullopt;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    return Utf8Character{codePoint, length};
}

std::optional<std::uint8_t> cp437ByteFor(char32_t codePoint) {
    if (codePoint < 0x20) return std::nullopt;
    const int byte = console::cp437FromUnicode(codePoint);
    if (byte < 0) return std::nullopt;
    return static_cast<std::uint8_t>(byte);
}

std::string invalidUtf8Message(std::string_view utf8) {
    char text[32];
    std::snprintf(text, sizeof text, "invalid UTF-8 byte %02Xh",
                  static_cast<unsigned>(static_cast<unsigned char>(utf8[0])));
    return text;
}

std::string noCp437FormMessage(char32_t codePoint) {
    if (codePoint < 0x20)
        return "control character " + codePointName(codePoint) + " is not allowed";
    return characterForMessage(codePoint) + " has no code page 437 form";
}

Cp437Text utf8ToCp437(std::string_view utf8) {
    Cp437Text text;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto character = decodeUtf8Character(utf8.substr(at));
        if (!character) {
            text.problem = invalidUtf8Message(utf8.substr(at));
            return text;
        }
        const auto byte = cp437ByteFor(character->codePoint);
        if (!byte) {
            text.problem = noCp437FormMessage(character->codePoint);
            return text;
        }
        text.bytes += static_cast<char>(*byte);
        at += character->bytes;
    }
    return text;
}

FieldCells fieldCellsOf(std::string_view utf8) {
    constexpr char32_t NOT_UTF8 = 0xFFFD;
    FieldCells cells;
    while (!utf8.empty()) {
        const std::optional<Utf8Character> character = decodeUtf8Character(utf8);
        const char32_t codePoint = character ? character->codePoint : NOT_UTF8;
        // Bytes that are not UTF-8 count one character each.
        utf8.remove_prefix(character ? character->bytes : 1);
        // DEL is a control character here too: no field takes it.
        const std::optional<std::uint8_t> byte =
            codePoint == 0x7F ? std::nullopt : cp437ByteFor(codePoint);
        if (byte) {
            cells.bytes += static_cast<char>(*byte);
        } else if (!cells.unmapped) {
            cells.unmapped = codePoint;
        }
        ++cells.characters;
    }
    return cells;
}

}  // namespace kit
