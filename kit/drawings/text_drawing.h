// A screen drawn as UTF-8 text in a text editor, with SGR colour sequences if any: what
// scrkit make reads from a .txt, and what scrkit show --color=always prints.
#pragma once

#include <string_view>

#include "kit/drawings/drawing_read.h"

namespace kit {

// The screen that the text draws: one line a row (LF or CR LF; a byte order mark at the
// start skipped), a tab to the next multiple of 8 columns, every character as its CP437 byte
// (cp437ByteFor), SGR sequences setting the colours of what follows (applySgr; blink is
// dropped and counted), cells not drawn blank in options.colours. Refused, with the line and
// the column (characters of the line from 1, each of an escape sequence counting one), for
// invalid UTF-8, a character without a CP437 form, a control character other than TAB, LF,
// CR before LF and the ESC of an SGR, an SGR parameter not listed, any other escape
// sequence, and without options.crop a character past column 80 or more than 25 rows.
DrawingRead readTextDrawing(std::string_view text, std::string_view fileName,
                            const DrawingOptions& options);

}  // namespace kit
