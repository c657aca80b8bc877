// The keys as the programs receive them: the KeyPress type and the scan codes they act on.
#pragma once

#include <string>

namespace console {

// Empty (no key waiting), one character byte 1 to 255, or the byte 0 and a scan code.
using KeyPress = std::string;

// Character keys the programs act on.
inline constexpr char KEY_TAB = 9;
inline constexpr char KEY_ENTER = 13;
inline constexpr char KEY_ESC = 27;

// Scan codes of the extended keys the programs act on.
inline constexpr int SCAN_SHIFT_TAB = 15;
inline constexpr int SCAN_ALT_F = 33;
inline constexpr int SCAN_F1 = 59;
inline constexpr int SCAN_F4 = 62;
inline constexpr int SCAN_F5 = 63;
inline constexpr int SCAN_F10 = 68;
inline constexpr int SCAN_HOME = 71;
inline constexpr int SCAN_UP = 72;
inline constexpr int SCAN_LEFT = 75;
inline constexpr int SCAN_RIGHT = 77;
inline constexpr int SCAN_END = 79;
inline constexpr int SCAN_DOWN = 80;
inline constexpr int SCAN_INS = 82;
inline constexpr int SCAN_DEL = 83;
inline constexpr int SCAN_CTRL_LEFT = 115;
inline constexpr int SCAN_CTRL_RIGHT = 116;
inline constexpr int SCAN_CTRL_END = 117;
inline constexpr int SCAN_F11 = 133;
inline constexpr int SCAN_F12 = 134;

// Scan codes of the keys that find, page through and delete records in data entry.
inline constexpr int SCAN_F6 = 64;
inline constexpr int SCAN_F7 = 65;
inline constexpr int SCAN_F8 = 66;
inline constexpr int SCAN_PAGE_UP = 73;
inline constexpr int SCAN_PAGE_DOWN = 81;
inline constexpr int SCAN_CTRL_HOME = 119;

}  // namespace console
