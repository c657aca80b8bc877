/*
 * Turns a named screen image file into a form's screen: open, read, parse, then copy over a screen
 * already filled with blanks. Each step that fails returns early with its failure number, so the
 * caller gets a blank screen and never a partly copied one.
 */
#include "kit/screen_image.h"

#include <algorithm>

#include "console/dos_names.h"
#include "console/failure_stop.h"
#include "console/screen_image_file.h"
#include "console/text_screen.h"
#include "kit/file_bytes.h"
#include "kit/form_names.h"

namespace kit {

namespace {

constexpr std::uint8_t BLANK = ' ';
constexpr std::uint8_t GREY_ON_BLACK = 0x07;

}  // namespace

ImageRead readScreenImage(std::string_view name) {
    ImageRead image;
    // Even bytes hold the characters and odd bytes their attributes.
    for (std::size_t i = 0; i < image.screen.size(); ++i) {
        image.screen[i] = i % 2 == 0 ? BLANK : GREY_ON_BLACK;
    }
    const console::OpenedFile file = console::openForReading(name, FORM_NAME_RULES);
    image.path = file.path;
    if (file.failure != 0) {
        image.failure = file.failure;
        return image;
    }
    // The header and the most that display memory holds; bytes past them are never used.
    const FileBytes content = readAndClose(
        file.fd, static_cast<std::size_t>(console::IMAGE_HEADER_BYTES + console::MEMORY_BYTES));
    if (content.failure != 0) {
        image.failure = content.failure;
        return image;
    }
    const console::ImageData parsed = console::parseImage(content.bytes, console::MEMORY_BYTES);
    if (parsed.failure != 0) {
        image.failure = parsed.failure;
        return image;
    }
    // The parser accepts as much as display memory holds, which can be more than one screen, so
    // the copy stops at the screen's size. An image of 160 bytes fills only the first 80 cells and
    // leaves the rest blank.
    const std::size_t shown = std::min(parsed.data.size(), image.screen.size());
    std::copy_n(parsed.data.begin(), shown, image.screen.begin());
    return image;
}

}  // namespace kit
