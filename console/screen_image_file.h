// Screen image files (".SCR"): a seven-byte header (FDh, segment B800h, offset, length)
// and a byte copy of a stretch of display memory (screen_image_file.cpp; the names, the
// safe replacement and the files held open are in dos_names, file_replace and held_files).
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace console {

inline constexpr std::uint8_t IMAGE_ID_BYTE = 0xFD;
inline constexpr std::uint16_t IMAGE_SEGMENT = 0xB800;
inline constexpr int IMAGE_HEADER_BYTES = 7;

// Writes length bytes of display memory from offset as a screen image file called name.
void saveImage(std::string_view name, int offset, int length,
               std::source_location where = std::source_location::current());

// Reads the screen image file called name into display memory from offset.
void loadImage(std::string_view name, int offset,
               std::source_location where = std::source_location::current());

}  // namespace console
