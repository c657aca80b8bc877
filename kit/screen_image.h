// Reading a screen image file (.SCR) into the 4000 bytes of a form's screen, refused for the
// same reasons the designer refuses it.
#pragma once

#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

struct ImageRead {
    int failure = 0;         // 0, or the console failure number ("Bad file mode" for a short file)
    std::string path;        // the file found for the name; empty when the name found none
    forms::Screen screen{};  // the image's first 4000 bytes; blanks in 07h past what it covers
};

// Reads the screen image file that the name gives by scrkit's rules (kit/form_names.h).
// The header's length word says how many bytes follow; fewer in the file, or more than
// display memory holds, is "Bad file mode".
ImageRead readScreenImage(std::string_view name);

}  // namespace kit
