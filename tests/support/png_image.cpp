/*
 * Decodes PNG bytes held in memory with libpng's simplified API into a tightly packed RGB buffer,
 * from which single pixels are then looked up.
 */
#include "tests/support/png_image.h"

#include <png.h>

namespace testsupport {

RgbPixel RgbImage::at(int x, int y) const {
    // In an image 4 wide, column 1 of row 2 starts at 3 * (2 * 4 + 1) = 27. Nothing checks the
    // range, so x and y must lie inside the picture.
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::optional<RgbImage> decodePng(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    RgbImage decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    // The format must be set first, since the size is computed from it.
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return decoded;
}

}  // namespace testsupport
