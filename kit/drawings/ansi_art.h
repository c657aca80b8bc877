// ANSI art (.ans) as art editors write it: code page 437 bytes with escape sequences, and
// usually a SAUCE record.
#pragma once

#include <string_view>

#include "kit/drawings/drawing_read.h"

namespace kit {

// The screen that the art draws: every byte a character drawn as its glyph (control codes
// included) but LF (column 1 of the next row), CR (column 1) and ESC; a character in column
// 80 moving to column 1 of the next row; SGR (applySgr; bold brightens the default colour
// too, which art editors take as 37) and 24-bit "ESC [ 1;R;G;B t" (foreground) and
// "ESC [ 0;R;G;B t" (background) colours; the cursor moves H, f, A, B, C and D (up, left
// and right stop at the screen's edges; there is no floor, as art may be taller than the
// screen); 2J and K (in erasingColours); s and u. A 1Ah byte ends the art. The SAUCE
// record's width must be 80 (0 counts as 80); its iCE-colour flag makes blink stand for a
// bright background, else blink is dropped. Other sequences, and SGR parameters not
// listed, are skipped and counted in one warning. Refused past 25 rows without
// options.crop.
DrawingRead readAnsiArt(std::string_view file, std::string_view fileName,
                        const DrawingOptions& options);

}  // namespace kit
