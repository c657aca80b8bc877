/*
 * Decodes UTF-8 a character at a time and looks for its code page 437 byte through cp437ByteFor.
 * The two converters part ways at a character without one: utf8ToCp437 stops there with a message,
 * while fieldCellsOf goes on to the end, counting every character and remembering the first that
 * failed.
 */
#include "kit/records/utf8_to_cp437.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/utf8.h"

namespace kit {

namespace {

// Characters that change how a terminal shows what follows, or show nothing at all.
bool actsOnTerminal(char32_t c) {
    // C1 controls, zero-width and direction marks, line and paragraph separators, invisible
    // operators and the byte order mark. C0 controls and DEL are not among them;
    // characterForMessage tests for those itself.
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
    console::appendUtf8(text, codePoint);
    text += "'";
    return text;
}

}  // namespace

std::optional<std::uint8_t> cp437ByteFor(char32_t codePoint) {
    // Refused before the lookup: bytes 01h to 1Fh stand for glyphs such as ☺, not for the controls
    // of the same number.
    if (codePoint < 0x20) return std::nullopt;
    const int byte = console::cp437FromUnicode(codePoint);
    if (byte < 0) return std::nullopt;
    return static_cast<std::uint8_t>(byte);
}

std::string invalidUtf8Message(std::string_view utf8) {
    char text[32];
    // Reads the first byte, so utf8 must not be empty. Through unsigned char, E2h prints as E2 and
    // not as a negative number widened to eight digits.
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
        const console::Utf8Decoded character = console::decodeUtf8(utf8.substr(at));
        if (character.status != console::Utf8Status::Character) {
            // The message is about the byte at this place. The bytes converted before it stay in
            // the result, so "a\tb" ends below with "a" and a problem; a caller has to look at
            // problem first.
            text.problem = invalidUtf8Message(utf8.substr(at));
            return text;
        }
        const auto byte = cp437ByteFor(character.codePoint);
        if (!byte) {
            text.problem = noCp437FormMessage(character.codePoint);
            return text;
        }
        text.bytes += static_cast<char>(*byte);
        at += character.length;
    }
    return text;
}

FieldCells fieldCellsOf(std::string_view utf8) {
    // Stands in for each undecodable byte. It has no code page 437 byte, so such input always ends
    // up in unmapped unless an earlier character is there already.
    constexpr char32_t NOT_UTF8 = 0xFFFD;
    FieldCells cells;
    while (!utf8.empty()) {
        const console::Utf8Decoded character = console::decodeUtf8(utf8);
        const bool whole = character.status == console::Utf8Status::Character;
        const char32_t codePoint = whole ? character.codePoint : NOT_UTF8;
        // Bytes that are not UTF-8 count one character each.
        utf8.remove_prefix(whole ? character.length : 1);
        // DEL is a control character here too: no field takes it.
        const std::optional<std::uint8_t> byte =
            codePoint == 0x7F ? std::nullopt : cp437ByteFor(codePoint);
        // Bytes may be fewer than characters: "5 €!" gives "5 !", 4 characters and U+20AC as
        // unmapped. After that a place in bytes is no longer a cell's place.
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
