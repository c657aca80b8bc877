// The control sequences of terminals and ANSI art (ESC [ parameters intermediates final, as
// ECMA-48 spells them), split into their parts.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// One sequence as it stands in the bytes, split into its parts.
struct ControlSequence {
    std::string_view text;           // from the ESC on, as far as the sequence goes
    std::string_view parameters;     // the bytes 30h-3Fh after "ESC [" ("1;31", "?7")
    std::string_view intermediates;  // the bytes 20h-2Fh after them
    char final = 0;                  // the byte 40h-7Eh that ends it; 0 when it does not end
};

// The sequence that bytes start with (bytes[0] is ESC). Without "[" after the ESC, text is
// the ESC and the byte after it (when printable) and final is 0; so it is when the bytes end,
// or a byte of none of the three kinds comes, before the final byte.
ControlSequence controlSequenceAt(std::string_view bytes);

// True for "ESC [ m" with digits and ";" alone as its parameters.
bool isSgr(const ControlSequence& sequence);

// True for "ESC [ K" and "ESC [ 0 K": erase from the cursor to the end of the line.
bool isEraseToLineEnd(const ControlSequence& sequence);

// The sequence as a message shows it: "ESC[2J" (every byte of text but the ESC is printable).
std::string shownSequence(const ControlSequence& sequence);

}  // namespace kit
