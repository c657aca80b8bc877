// Lines of text with SGR colours read back into cells, as a terminal would show them: for tests
// of output meant for a terminal. Written apart from the programs' own colour code, so that a
// fault there does not hide itself here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// One character cell: its UTF-8 glyph and the pen it was written in. A colour is the SGR
// parameters that set it ("93", "44", "38;2;255;255;85"); empty for the terminal's own.
struct SgrCell {
    std::string glyph;
    std::string foreground;
    std::string background;
    bool blink = false;
};

// The text read back: the cells of each line, and the first thing in it that is not a glyph,
// an SGR sequence or a line end.
struct SgrText {
    std::vector<std::vector<SgrCell>> lines;
    std::string error;         // "byte N: ..."; empty when the whole text was read
    int colouredLineEnds = 0;  // line ends met with colours or blink still set
};

// Reads text made of UTF-8 glyphs, "\n" line ends and SGR sequences with the parameters 0, 5,
// 25, 30-37, 39, 40-47, 49, 90-97 and 38;2;R;G;B / 48;2;R;G;B. The pen carries over line ends,
// as on a terminal. The text must end with a line end.
SgrText readSgrText(std::string_view text);

// The display attribute of a cell in the 16 ANSI colours (foreground 0-15, background 0-7,
// blink in bit 7), in the display's colour numbering; -1 for 24-bit or the terminal's colours.
int attributeOf(const SgrCell& cell);

}  // namespace testsupport
