// The ASCII letters: the only letters whose case the programs ever change or ignore.
#pragma once

#include <string>

namespace console {

// True for a to z and A to Z.
constexpr bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// a to z as A to Z; every other byte as it is.
constexpr char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A to Z as a to z; every other byte as it is.
constexpr char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with a to z upper-cased, every other byte kept.
inline std::string upperAscii(std::string text) {
    for (char& c : text) c = upperAscii(c);
    return text;
}

}  // namespace console
