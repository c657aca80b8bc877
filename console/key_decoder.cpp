#include "console/key_decoder.h"

#include <cstdint>
#include <iterator>
#include <utility>

#include "console/ascii.h"
#include "console/cp437.h"
#include "console/utf8.h"

namespace console {

namespace {

constexpr unsigned char ESC = 0x1B;
// An unfinished sequence longer than this is no key any terminal sends; it is dropped.
constexpr std::size_t LONGEST_SEQUENCE = 32;

// Modifier bits of a terminal sequence: its parameter less one.
enum Modifier : unsigned { SHIFT = 1, ALT = 2, CTRL = 4, META = 8 };
constexpr unsigned KNOWN_MODIFIERS = SHIFT | ALT | CTRL | META;

// clang-format off
enum SpecialKey : int {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    HOME, UP, PAGE_UP, LEFT, RIGHT, END, DOWN, PAGE_DOWN, INSERT, DELETE, BACK_TAB,
    NO_KEY = -1
};
// clang-format on

// Scan codes of a key alone and with Shift, Ctrl or Alt; 0 where the key is discarded.
struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

// In the order of SpecialKey.
constexpr ScanCodes SCAN_CODES[] = {
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {71, 71, 119, 0},      // Home
    {72, 72, 0, 0},        // Up
    {73, 73, 132, 0},      // PgUp
    {75, 75, 115, 0},      // Left
    {77, 77, 116, 0},      // Right
    {79, 79, 117, 0},      // End
    {80, 80, 0, 0},        // Down
    {81, 81, 118, 0},      // PgDn
    {82, 82, 0, 0},        // Ins
    {83, 83, 0, 0},        // Del
    {15, 15, 0, 0},        // Shift+Tab
};
static_assert(std::size(SCAN_CODES) == BACK_TAB + 1);

DecodedKey keyOf(std::size_t length, KeyPress key) {
    return {DecodeStatus::Key, length, std::move(key)};
}
DecodedKey characterKey(std::size_t length, unsigned char character) {
    return keyOf(length, KeyPress(1, static_cast<char>(character)));
}
DecodedKey extendedKey(std::size_t length, std::uint8_t scanCode) {
    return keyOf(length, KeyPress{'\0', static_cast<char>(scanCode)});
}
DecodedKey discarded(std::size_t length) {
    return {DecodeStatus::Discarded, length, {}};
}
DecodedKey incomplete() {
    return {};
}
// A sequence cut off at the end of the bytes (length bytes so far).
DecodedKey unfinished(std::size_t length, bool inputIdle) {
    return inputIdle || length > LONGEST_SEQUENCE ? discarded(length) : incomplete();
}

// With more than one modifier, Alt counts first, then Ctrl, then Shift.
DecodedKey specialKey(int key, unsigned modifiers, std::size_t length) {
    if (key == NO_KEY || (modifiers & ~KNOWN_MODIFIERS) != 0) return discarded(length);
    const ScanCodes& codes = SCAN_CODES[key];
    const std::uint8_t code = (modifiers & (ALT | META)) ? codes.alt
                              : (modifiers & CTRL)       ? codes.ctrl
                              : (modifiers & SHIFT)      ? codes.shift
                                                         : codes.plain;
    return code != 0 ? extendedKey(length, code) : discarded(length);
}

// The scan code of Alt with a letter, a digit, minus or equals; 0 for any other key.
std::uint8_t altScanCode(unsigned char c) {
    constexpr std::string_view ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr std::uint8_t ROW_STARTS[] = {16, 30, 44};
    c = static_cast<unsigned char>(upperAscii(static_cast<char>(c)));
    for (int row = 0; row < 3; ++row) {
        const std::size_t at = ROWS[row].find(static_cast<char>(c));
        if (at != std::string_view::npos) return static_cast<std::uint8_t>(ROW_STARTS[row] + at);
    }
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
    if (c == '0') return 129;
    if (c == '-') return 130;
    if (c == '=') return 131;
    return 0;
}

bool isFinalByte(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}
bool isParameterByte(unsigned char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(unsigned char c) {
    return c >= 0x20 && c <= 0x2F;
}

// Up to two numeric parameters separated by ";" (an empty one is 0).
struct Parameters {
    int values[2] = {0, 0};
    int count = 0;
    bool valid = true;
};

Parameters parseParameters(std::string_view text) {
    Parameters parameters;
    if (text.empty()) return parameters;
    parameters.count = 1;
    for (const char c : text) {
        if (c == ';') {
            if (parameters.count == 2)
                parameters.valid = false;
            else
                ++parameters.count;
        } else if (c >= '0' && c <= '9') {
            int& value = parameters.values[parameters.count - 1];
            if (value < 10000) value = value * 10 + (c - '0');
        } else {
            parameters.valid = false;  // private markers and sub-parameters: no key of ours
        }
    }
    return parameters;
}

unsigned modifiersOf(int parameter) {
    return parameter > 1 ? static_cast<unsigned>(parameter - 1) : 0;
}

// The key of CSI n ~.
int tildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return HOME;
        case 2:
            return INSERT;
        case 3:
            return DELETE;
        case 4:
        case 8:
            return END;
        case 5:
            return PAGE_UP;
        case 6:
            return PAGE_DOWN;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return F1 + (number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return F6 + (number - 17);
        case 23:
            return F11;
        case 24:
            return F12;
        default:
            return NO_KEY;
    }
}

// The key of CSI or SS3 with a letter as final byte.
int letterKey(unsigned char final) {
    switch (final) {
        case 'A':
            return UP;
        case 'B':
            return DOWN;
        case 'C':
            return RIGHT;
        case 'D':
            return LEFT;
        case 'H':
            return HOME;
        case 'F':
            return END;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return F1 + (final - 'P');
        default:
            return NO_KEY;
    }
}

// rxvt's arrows with a modifier: lower-case finals (Shift after CSI, Ctrl after SS3).
int rxvtArrowKey(unsigned char final) {
    switch (final) {
        case 'a':
            return UP;
        case 'b':
            return DOWN;
        case 'c':
            return RIGHT;
        case 'd':
            return LEFT;
        default:
            return NO_KEY;
    }
}

// The characters of the keypad in application mode (SS3 M, SS3 X, SS3 j .. SS3 y).
int keypadCharacter(unsigned char final) {
    if (final == 'M') return '\r';
    if (final == 'X') return '=';
    if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
    constexpr std::string_view OPERATORS = "*+,-./";
    if (final >= 'j' && final <= 'o') return OPERATORS[final - 'j'];
    return -1;
}

// A sequence that begins ESC [ (start is the index after the "["); extra holds Alt when an
// ESC went before it.
DecodedKey decodeCsi(std::string_view bytes, std::size_t start, unsigned extra, bool inputIdle) {
    const std::size_t size = bytes.size();
    std::size_t i = start;
    if (i == size) return unfinished(i, inputIdle);
    if (bytes[i] == '[') {  // the Linux console's F1 to F5: CSI [ A .. CSI [ E
        if (i + 1 == size) return unfinished(i + 1, inputIdle);
        const auto c = static_cast<unsigned char>(bytes[i + 1]);
        if (c >= 'A' && c <= 'E') return specialKey(F1 + (c - 'A'), extra, i + 2);
        return discarded(isFinalByte(c) ? i + 2 : i + 1);
    }
    while (i < size && isParameterByte(static_cast<unsigned char>(bytes[i]))) ++i;
    const std::size_t parametersEnd = i;
    while (i < size && isIntermediateByte(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i == size) return unfinished(i, inputIdle);
    const auto final = static_cast<unsigned char>(bytes[i]);
    // Broken off by a byte that cannot continue it: that byte begins the next key.
    if (!isFinalByte(final)) return discarded(i);
    const std::size_t length = i + 1;
    if (final == 'M' && i == start) {  // a mouse report: three raw bytes follow
        return size >= length + 3 ? discarded(length + 3) : unfinished(size, inputIdle);
    }
    if (i != parametersEnd) return discarded(length);
    const Parameters parameters = parseParameters(bytes.substr(start, parametersEnd - start));
    if (!parameters.valid) return discarded(length);
    unsigned modifiers = extra | modifiersOf(parameters.values[1]);

    if (final == '~' || final == '$' || final == '^' || final == '@') {
        if (final != '~') {  // rxvt: Shift, Ctrl, Ctrl+Shift in the final byte
            if (parameters.count > 1) return discarded(length);
            modifiers |= final == '$' ? SHIFT : final == '^' ? CTRL : CTRL | SHIFT;
        }
        return specialKey(tildeKey(parameters.values[0]), modifiers, length);
    }
    if (parameters.values[0] > 1) return discarded(length);
    if (final == 'Z') return specialKey(BACK_TAB, modifiers, length);
    if (rxvtArrowKey(final) != NO_KEY) {
        return specialKey(rxvtArrowKey(final), modifiers | SHIFT, length);
    }
    return specialKey(letterKey(final), modifiers, length);
}

// A sequence that begins ESC O (start is the index after the "O").
DecodedKey decodeSs3(std::string_view bytes, std::size_t start, unsigned extra, bool inputIdle) {
    const std::size_t size = bytes.size();
    std::size_t i = start;
    if (i == size) {
        if (!inputIdle) return incomplete();
        // Nothing followed: ESC O was Alt with the letter O.
        return extra == 0 ? extendedKey(i, altScanCode('O')) : discarded(i);
    }
    while (i < size && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i == size) return unfinished(i, inputIdle);
    const auto final = static_cast<unsigned char>(bytes[i]);
    if (!isFinalByte(final)) return discarded(i);
    const std::size_t length = i + 1;
    const Parameters parameters = parseParameters(bytes.substr(start, i - start));
    if (!parameters.valid) return discarded(length);
    // Some terminals send the modifier as the only parameter (ESC O 5 A), others as the second.
    const int modifierParameter =
        parameters.count == 2 ? parameters.values[1] : parameters.values[0];
    const unsigned modifiers = extra | modifiersOf(modifierParameter);

    if (rxvtArrowKey(final) != NO_KEY) {
        return specialKey(rxvtArrowKey(final), modifiers | CTRL, length);
    }
    const int character = keypadCharacter(final);
    if (character >= 0) {
        return modifiers == 0 ? characterKey(length, static_cast<unsigned char>(character))
                              : discarded(length);
    }
    return specialKey(letterKey(final), modifiers, length);
}

DecodedKey decodeEscape(std::string_view bytes, bool inputIdle) {
    const std::size_t size = bytes.size();
    if (size == 1) return inputIdle ? characterKey(1, ESC) : incomplete();
    const auto next = static_cast<unsigned char>(bytes[1]);
    if (next == '[') return decodeCsi(bytes, 2, 0, inputIdle);
    if (next == 'O') return decodeSs3(bytes, 2, 0, inputIdle);
    if (next == ESC) {  // Alt with a key that itself begins with ESC
        if (size == 2) return unfinished(2, inputIdle);
        if (bytes[2] == '[') return decodeCsi(bytes, 3, ALT, inputIdle);
        if (bytes[2] == 'O') return decodeSs3(bytes, 3, ALT, inputIdle);
        return discarded(2);  // Alt+Esc
    }
    if (next >= 0x80) {  // Alt with a character outside ASCII: taken whole, discarded
        const Utf8Decoded character = decodeUtf8(bytes.substr(1));
        if (character.status == Utf8Status::Truncated) return unfinished(size, inputIdle);
        return discarded(1 + character.length);
    }
    const std::uint8_t code = altScanCode(next);
    return code != 0 ? extendedKey(2, code) : discarded(2);
}

}  // namespace

DecodedKey decodeKey(std::string_view bytes, bool inputIdle) {
    if (bytes.empty()) return incomplete();
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == ESC) return decodeEscape(bytes, inputIdle);
    if (first == 0) return extendedKey(1, 3);  // Ctrl+2, the NUL character
    if (first == 0x7F) return characterKey(1, '\b');
    if (first < 0x80) return characterKey(1, first);
    const Utf8Decoded character = decodeUtf8(bytes);
    if (character.status == Utf8Status::Truncated) return unfinished(bytes.size(), inputIdle);
    if (character.status == Utf8Status::Malformed) return discarded(character.length);
    const int byte = cp437FromUnicode(character.codePoint);
    if (byte > 0) return characterKey(character.length, static_cast<unsigned char>(byte));
    DecodedKey unmapped = discarded(character.length);
    unmapped.unmapped = true;
    return unmapped;
}

}  // namespace console
