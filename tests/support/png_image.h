// PNG pictures decoded in the tests (by libpng) to check the colours of their pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace testsupport {

struct RgbPixel {
    int red = 0, green = 0, blue = 0;
    bool operator==(const RgbPixel&) const = default;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row

    // The pixel in column x and row y, from 0 at the top left.
    RgbPixel at(int x, int y) const;
};

// The picture in a PNG file's bytes, as 8-bit RGB; nothing when it is not a PNG.
std::optional<RgbImage> decodePng(std::string_view bytes);

}  // namespace testsupport
