// Binary text (.bin): the character and attribute pairs of the text screen, 160 bytes a row,
// no header; an art editor's SAUCE record may follow.
#pragma once

#include <string_view>

#include "kit/drawings/drawing_read.h"

namespace kit {

// The screen that the pairs fill row by row, the rest blank in light grey on black; a last
// byte without its attribute (an end-of-file 1Ah before the record) is left out. The SAUCE
// width must be 80; with its iCE-colour flag bit 7 is a bright background, given its dark
// form, else blink, dropped. Refused past 25 rows without options.crop.
DrawingRead readBinaryText(std::string_view file, std::string_view fileName,
                           const DrawingOptions& options);

}  // namespace kit
