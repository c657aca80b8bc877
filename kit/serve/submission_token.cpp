/*
 * Makes page tokens from OpenSSL's random bytes and checks whether a text has their shape.
 */
#include "kit/serve/submission_token.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>

namespace serve {

std::string freshSubmissionToken() {
    std::array<unsigned char, SUBMISSION_TOKEN_BYTES> bytes{};
    // RAND_bytes returns 1 on success; after any other result the buffer must not become a token.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string token;
    token.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes) {
        // High half first, so the byte 3Fh gives "3f".
        token += DIGITS[byte >> 4];
        token += DIGITS[byte & 15];
    }
    return token;
}

bool isSubmissionToken(std::string_view text) {
    return text.size() == 2 * SUBMISSION_TOKEN_BYTES && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace serve
