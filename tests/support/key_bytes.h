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

// The byte a control key types: Ctrl with a letter or one of @ [ \ ] ^ _, its code less 64.
inline std::string ctrl(char letter) {
    return std::string(1, static_cast<char>(letter - '@'));
}

inline const std::string UP = extendedKey(console::SCAN_UP);
inline const std::string DOWN = extendedKey(console::SCAN_DOWN);
inline const std::string LEFT = extendedKey(console::SCAN_LEFT);
inline const std::string RIGHT = extendedKey(console::SCAN_RIGHT);
inline const std::string HOME = extendedKey(console::SCAN_HOME);
inline const std::string END = extendedKey(console::SCAN_END);
inline const std::string INS = extendedKey(console::SCAN_INS);
inline const std::string DEL = extendedKey(console::SCAN_DEL);
inline const std::string CTRL_LEFT = extendedKey(console::SCAN_CTRL_LEFT);
inline const std::string CTRL_RIGHT = extendedKey(console::SCAN_CTRL_RIGHT);
inline const std::string CTRL_END = extendedKey(console::SCAN_CTRL_END);
// Ctrl+Home, a key no program acts on.
inline const std::string CTRL_HOME = extendedKey(119);
inline const std::string SHIFT_TAB = extendedKey(console::SCAN_SHIFT_TAB);
inline const std::string ALT_F = extendedKey(console::SCAN_ALT_F);
inline const std::string F1 = extendedKey(console::SCAN_F1);
inline const std::string F10 = extendedKey(console::SCAN_F10);
inline const std::string F12 = extendedKey(console::SCAN_F12);
inline const std::string TAB(1, console::KEY_TAB);
inline const std::string ENTER = "\r";
inline const std::string ESC = "\x1b";
inline const std::string BACKSPACE = "\b";

// The keys typed that many times over.
inline std::string repeated(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key;
    return keys;
}

}  // namespace testsupport
