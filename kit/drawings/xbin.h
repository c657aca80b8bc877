// XBin (.xb): an 11-byte header (XBIN, 1Ah, width, height, font height, flags), an optional
// palette and font, then the character and attribute pairs, raw or compressed.
#pragma once

#include <string_view>

#include "kit/drawings/drawing_read.h"

namespace kit {

// The screen of the image data, the rest blank in light grey on black. The width must be
// 80; the file's own palette and font are skipped, each with a warning; with the non-blink
// flag bit 7 is a bright background, given its dark form, else blink, dropped. Refused when
// the header is missing or the data ends early or a compressed run passes its row's end, and
// past 25 rows without options.crop.
DrawingRead readXBin(std::string_view file, std::string_view fileName,
                     const DrawingOptions& options);

}  // namespace kit
