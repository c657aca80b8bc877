// A screen drawn as UTF-8 text in a text editor, with SGR colour sequences if any: what
// scrkit make reads from a .txt, and what scrkit show --color=always prints.
#pragma once

#include <string_view>

#include "kit/drawings/drawing_read.h"

namespace kit {

// The screen that the text draws: one line a row (LF or CR LF; a byte order mark at the
// start skipped), a tab to the next multiple of 8 columns, every character as its CP437 byte
// (cp437ByteFor), or with options.nearest one the CP437 lacks as its nearest stand-in
// (nearestDrawnCharacter, each said once in a warning), SGR sequences setting the colours of
// what follows (applySgr; bold brightens a foreground of 30-37 alone; blink is dropped and
// counted), ESC[K erasing the rest of the row in the pen's colours as erasingColours gives
// them, cells not drawn blank in options.colours. Refused for invalid UTF-8, a character
// without a CP437 form, a control character other than TAB, LF, CR before LF and the ESC of
// a sequence, an SGR parameter not listed, any other escape sequence, and without
// options.crop a character past column 80 (once a line) or more than 25 rows: every problem,
// each with its line and its column (the cell of the screen it stands at; an escape sequence
// takes none, a character without a form one), the first as error.
DrawingRead readTextDrawing(std::string_view text, std::string_view fileName,
                            const DrawingOptions& options);

}  // namespace kit
