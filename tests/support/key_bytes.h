// Keys as piped input spells them and the keyboard delivers them: a character byte, or the
// byte 0 followed by the key's scan code.
#pragma once

#include <string>

#include "console/key_codes.h"

namespace testsupport {

// The two bytes of an extended key.
inline std::string extendedKey(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

inline const std::string UP = extendedKey(console::SCAN_UP);
inline const std::string DOWN = extendedKey(console::SCAN_DOWN);
inline const std::string LEFT = extendedKey(console::SCAN_LEFT);
inline const std::string RIGHT = extendedKey(console::SCAN_RIGHT);
inline const std::string ALT_F = extendedKey(console::SCAN_ALT_F);
inline const std::string ENTER = "\r";
inline const std::string ESC = "\x1b";

// The keys typed that many times over.
inline std::string repeated(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key;
    return keys;
}

}  // namespace testsupport
