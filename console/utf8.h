// UTF-8: the one decoder and the one encoder of the programs, for all of Unicode (U+0000 to
// U+10FFFF but the surrogates). Ground floor: it includes nothing of the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// What the bytes at the start of a text are.
enum class Utf8Status : std::uint8_t {
    Character,  // one well-formed character
    Malformed,  // no character: a stray continuation byte, a byte that starts none (C0h, C1h,
                // F5h to FFh), an overlong form, a surrogate, a code point past U+10FFFF, or a
                // sequence broken off by a byte that cannot continue it
    Truncated,  // the text ends inside a sequence that more bytes could still complete
};

// One character decoded from the start of a text, or what stands there instead.
struct Utf8Decoded {
    Utf8Status status = Utf8Status::Malformed;
    // Character: its bytes. Malformed: the bytes to pass over, at least 1: the lead byte and
    // the continuation bytes that still fitted it (the first byte that does not fit starts
    // what follows). Truncated: the whole text.
    std::size_t length = 0;
    char32_t codePoint = 0;  // of a Character
};

// Decodes the character that bytes starts with (bytes not empty).
Utf8Decoded decodeUtf8(std::string_view bytes);

// True when the whole text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// The most bytes the UTF-8 form of one character takes.
inline constexpr std::size_t UTF8_MAX_BYTES = 4;

// Writes the UTF-8 form of a code point to out (at most UTF8_MAX_BYTES) and returns its
// length; a surrogate or a value past U+10FFFF, which no text holds, is written as U+FFFD.
std::size_t encodeUtf8(char32_t codePoint, char* out);

// Appends the UTF-8 form of a code point to text, as encodeUtf8 writes it.
void appendUtf8(std::string& text, char32_t codePoint);

}  // namespace console
