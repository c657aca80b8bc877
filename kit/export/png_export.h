// A form's screen as a PNG picture of the PC display, drawn by libansilove, which is loaded
// only when a picture is drawn.
#pragma once

#include <string>

#include "forms/form.h"

namespace kit {

struct PngResult {
    std::string png;    // the PNG file's bytes; empty on failure
    std::string error;  // why it failed
};

// The screen in the PC's 8 x 16 font and the 16 text colours, 640 x 400 pixels; blink is
// not shown. Without libansilove, in the build or on the machine, an error that says so.
PngResult pngImage(const forms::Screen& screen);

}  // namespace kit
