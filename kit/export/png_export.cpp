#include "kit/export/png_export.h"

#ifdef HAVE_ANSILOVE
#include <ansilove.h>
#include <dlfcn.h>

#include <optional>
#endif

namespace kit {

namespace {

// The error of every PNG export where libansilove is missing: from the build, or from the
// machine that runs scrkit.
constexpr std::string_view NO_ANSILOVE = "PNG export needs libansilove (Debian libansilove1)";

#ifdef HAVE_ANSILOVE

constexpr std::uint8_t BLINK_BIT = 0x80;

// The four functions of libansilove the export calls, with the types its header gives them.
struct Ansilove {
    decltype(&ansilove_init) init;
    decltype(&ansilove_binary) binary;
    decltype(&ansilove_error) error;
    decltype(&ansilove_clean) clean;
};

// libansilove loaded and its functions found; nothing when the library or one of them is
// missing. The library stays loaded until the process ends.
std::optional<Ansilove> loadAnsilove() {
    void* const library = dlopen("libansilove.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    const Ansilove functions{
        reinterpret_cast<decltype(&ansilove_init)>(dlsym(library, "ansilove_init")),
        reinterpret_cast<decltype(&ansilove_binary)>(dlsym(library, "ansilove_binary")),
        reinterpret_cast<decltype(&ansilove_error)>(dlsym(library, "ansilove_error")),
        reinterpret_cast<decltype(&ansilove_clean)>(dlsym(library, "ansilove_clean")),
    };
    if (functions.init == nullptr || functions.binary == nullptr || functions.error == nullptr ||
        functions.clean == nullptr) {
        dlclose(library);
        return std::nullopt;
    }
    return functions;
}

PngResult drawPng(const Ansilove& ansilove, const forms::Screen& screen) {
    // libansilove's binary loader takes raw character and attribute pairs. Without the blink
    // bit every background is 0 to 7, which it draws in the display's own colours.
    forms::Screen cells = screen;
    for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] &= ~BLINK_BIT;

    ansilove_ctx context{};
    ansilove_options options{};
    if (ansilove.init(&context, &options) != 0) return {{}, "cannot start libansilove"};
    context.buffer = cells.data();
    context.length = cells.size();
    context.maplen = 0;
    options.columns = console::SCREEN_COLS;
    options.bits = 8;
    options.font = ANSILOVE_FONT_CP437;
    options.icecolors = false;

    PngResult result;
    if (ansilove.binary(&context, &options) == 0 && context.png.buffer != nullptr) {
        result.png.assign(reinterpret_cast<const char*>(context.png.buffer),
                          static_cast<std::size_t>(context.png.length));
    } else {
        const char* reason = ansilove.error(&context);
        result.error = reason != nullptr ? reason : "libansilove failed";
    }
    context.buffer = nullptr;  // ours, not libansilove's to release
    ansilove.clean(&context);
    return result;
}

#endif

}  // namespace

PngResult pngImage([[maybe_unused]] const forms::Screen& screen) {
#ifdef HAVE_ANSILOVE
    // Loaded at the first picture, not at start: the library and the image libraries it
    // brings would cost every other command their loading time.
    static const std::optional<Ansilove> ansilove = loadAnsilove();
    if (ansilove) return drawPng(*ansilove, screen);
#endif
    return {{}, std::string(NO_ANSILOVE)};
}

}  // namespace kit
