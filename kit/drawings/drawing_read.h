// What a reader of a drawn screen (a text drawing, ANSI art, binary text, XBin) is given and
// gives back: the options of scrkit make and the 4000 bytes of the screen or the refusal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/form.h"
#include "kit/drawings/sgr_pen.h"

namespace kit {

// How scrkit make is asked to read a drawing.
struct DrawingOptions {
    PenColours colours;    // --fg and --bg: of text without colours, of SGR 0, 39 and 49
    bool crop = false;     // --crop: rows past 25 and columns past 80 are left out, not refused
    bool nearest = false;  // --nearest: a character code page 437 lacks drawn as a near one
};

// Why a drawing is refused. message is whole: "draft.txt:3:17: U+20AC '€' has no code page 437
// form", or "art.ans: 34 rows; ..." (line and column 0) when no one place is at fault.
struct DrawingError {
    int line = 0;
    int column = 0;
    std::string message;
};

// The screen a drawing makes, with its warnings, or its refusal.
struct DrawingRead {
    forms::Screen screen{};             // character, attribute, ...: no attribute has bit 7 set
    std::vector<std::string> warnings;  // whole lines: "art.ans: 3 escape sequences ignored"
    std::optional<DrawingError> error;  // when set, screen and warnings are not to be used
    std::vector<DrawingError> furtherErrors;  // with error: the drawing's other problems
};

}  // namespace kit
