// Random terminal bytes through the key decoder. Checked: every decoded key is one the
// programs may receive, the decoder always takes at least one byte once the input is idle,
// and bytes that arrive in pieces decode to the same key as when they come at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"

namespace {

using console::DecodedKey;
using console::DecodeStatus;

// Terminal sequences are cut off beyond this many bytes by design; pieces of a longer one
// need not decode as the whole does.
constexpr std::size_t LONGEST_SEQUENCE = 32;

// The scan codes of the extended keys that are delivered.
bool isDeliveredScanCode(unsigned code) {
    return code == 3                      // Ctrl+2
           || code == 15                  // Shift+Tab
           || (code >= 16 && code <= 25)  // Alt+Q .. Alt+P
           || (code >= 30 && code <= 38)  // Alt+A .. Alt+L
           || (code >= 44 && code <= 50)  // Alt+Z .. Alt+M
           || (code >= 59 && code <= 68)  // F1 .. F10
           || code == 71 || code == 72 || code == 73 || code == 75 || code == 77 ||
           (code >= 79 && code <= 83)        // Home, Up, PgUp, Left, Right, End .. Del
           || (code >= 84 && code <= 113)    // F1 .. F10 with Shift, Ctrl, Alt
           || (code >= 114 && code <= 140);  // Ctrl+PrtSc, Ctrl keys, Alt digits, F11, F12
}

void check(bool condition) {
    if (!condition) std::abort();
}

bool isDeliveredKey(const console::KeyPress& key) {
    if (key.size() == 1) return key[0] != '\0';
    return key.size() == 2 && key[0] == '\0' &&
           isDeliveredScanCode(static_cast<unsigned char>(key[1]));
}

bool sameResult(const DecodedKey& a, const DecodedKey& b) {
    return a.status == b.status && a.length == b.length && a.key == b.key;
}

// One decoding step; its result must be sound whatever the bytes.
void checkResult(const DecodedKey& decoded, std::string_view bytes, bool inputIdle) {
    switch (decoded.status) {
        case DecodeStatus::Key:
            check(isDeliveredKey(decoded.key));
            [[fallthrough]];
        case DecodeStatus::Discarded:
            check(decoded.length >= 1 && decoded.length <= bytes.size());
            break;
        case DecodeStatus::Incomplete:
            check(!inputIdle);
            check(decoded.length == 0);
            break;
    }
}

// The bytes of the key came in pieces: each front piece either waits for more or already
// gives the same result.
void checkPieces(std::string_view bytes, const DecodedKey& whole) {
    if (whole.length > LONGEST_SEQUENCE) return;
    for (std::size_t cut = 1; cut < whole.length; ++cut) {
        const std::string_view front = bytes.substr(0, cut);
        const DecodedKey part = console::decodeKey(front, false);
        checkResult(part, front, false);
        check(part.status == DecodeStatus::Incomplete || sameResult(part, whole));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        DecodedKey decoded = console::decodeKey(rest, false);
        checkResult(decoded, rest, false);
        if (decoded.status == DecodeStatus::Incomplete) {
            // Nothing more comes: the start must now be settled.
            decoded = console::decodeKey(rest, true);
            checkResult(decoded, rest, true);
        } else {
            // Knowing that no more bytes come changes nothing for a settled key.
            check(sameResult(console::decodeKey(rest, true), decoded));
            checkPieces(rest, decoded);
        }
        rest.remove_prefix(decoded.length);
    }
    return 0;
}
