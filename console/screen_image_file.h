// Screen image files (".SCR"): a seven-byte header (FDh, segment B800h, offset, length)
// and a byte copy of a stretch of display memory (screen_image_file.cpp; the names, the
// safe replacement and the files held open are in dos_names, file_replace and held_files).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace console {

inline constexpr std::uint8_t IMAGE_ID_BYTE = 0xFD;
inline constexpr std::uint16_t IMAGE_SEGMENT = 0xB800;
inline constexpr int IMAGE_HEADER_BYTES = 7;

// What the bytes of a screen image file hold for memory with room bytes from the offset it is
// loaded at: the data after the header, as many as its length word asks for. A file shorter
// than the header or than its length word says, or a length over room, is "Bad file mode";
// for a short file data is what it has (the loader stores that before it stops), for a
// length over room nothing. The identification byte and segment and offset words are not
// used.
struct ImageData {
    int failure = 0;  // 0 or BAD_FILE_MODE
    std::string_view data;
};
ImageData parseImage(std::string_view fileBytes, int room);

// The bytes of a screen image file of data taken from display memory at offset: FDh, B800h,
// offset and the data's length (at most FFFFh bytes), then the data.
std::string imageFileBytes(std::string_view data, int offset = 0);

// Writes length bytes of display memory from offset as a screen image file called name.
void saveImage(std::string_view name, int offset, int length,
               std::source_location where = std::source_location::current());

// Reads the screen image file called name into display memory from offset.
void loadImage(std::string_view name, int offset,
               std::source_location where = std::source_location::current());

}  // namespace console
