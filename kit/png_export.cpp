#include "kit/png_export.h"

#include <ansilove.h>

namespace kit {

namespace {

constexpr std::uint8_t BLINK_BIT = 0x80;

}  // namespace

PngResult pngImage(const forms::Screen& screen) {
    // libansilove's binary loader takes raw character and attribute pairs. Without the blink
    // bit every background is 0 to 7, which it draws in the display's own colours.
    forms::Screen cells = screen;
    for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] &= ~BLINK_BIT;

    ansilove_ctx context{};
    ansilove_options options{};
    if (ansilove_init(&context, &options) != 0) return {{}, "cannot start libansilove"};
    context.buffer = cells.data();
    context.length = cells.size();
    context.maplen = 0;
    options.columns = console::SCREEN_COLS;
    options.bits = 8;
    options.font = ANSILOVE_FONT_CP437;
    options.icecolors = false;

    PngResult result;
    if (ansilove_binary(&context, &options) == 0 && context.png.buffer != nullptr) {
        result.png.assign(reinterpret_cast<const char*>(context.png.buffer),
                          static_cast<std::size_t>(context.png.length));
    } else {
        const char* reason = ansilove_error(&context);
        result.error = reason != nullptr ? reason : "libansilove failed";
    }
    context.buffer = nullptr;  // ours, not libansilove's to release
    ansilove_clean(&context);
    return result;
}

}  // namespace kit
