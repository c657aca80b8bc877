// Turns the bytes a terminal sends for its keys into the KeyPresses of the PC keyboard.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/key_codes.h"

namespace console {

// How long a lone ESC waits for a following byte before it counts as the Esc key.
inline constexpr int ESCAPE_WAIT_MS = 50;

enum class DecodeStatus {
    Key,        // a key was decoded
    Discarded,  // the bytes stand for no key the programs receive; they are dropped
    Incomplete  // the bytes may be the start of a longer sequence: wait for more
};

struct DecodedKey {
    DecodeStatus status = DecodeStatus::Incomplete;
    std::size_t length = 0;  // bytes taken from the front of the input (0 when incomplete)
    KeyPress key;            // the key, when status is Key
    bool unmapped = false;   // Discarded: a well-formed character code page 437 has no form for
};

// Decodes the first key of bytes. inputIdle says that no further byte is coming for now (none
// came within ESCAPE_WAIT_MS, or the input has ended): a start that could still grow is then
// settled, a lone ESC as the Esc key and anything else as discarded, so the result is never
// Incomplete. Without inputIdle a possible prefix of a sequence is Incomplete.
DecodedKey decodeKey(std::string_view bytes, bool inputIdle);

}  // namespace console
