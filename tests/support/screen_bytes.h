// Byte fixtures of screens for the process tests: screen dumps and screen image files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

inline constexpr int SCREEN_BYTES = 4000;

// A screen of 2000 cells, all holding character and attribute.
std::string filledScreen(char character, std::uint8_t attribute);

// Writes text into the screen from (row, col), 1-based, in the attribute.
void putText(std::string& screen, int row, int col, std::string_view text, std::uint8_t attribute);

// The screen image file of a 4000-byte screen at offset 0: FD 00 B8 00 00 A0 0F, then it.
std::string imageFile(std::string_view screen);

// The screen a dump gives: each attribute with bit 7 cleared.
std::string paintedScreen(std::string_view dump);

}  // namespace testsupport
