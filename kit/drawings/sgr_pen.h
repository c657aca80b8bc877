// The colours that SGR sequences (ESC [ … m) select, as the text drawing and ANSI art readers
// keep them while they draw.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A foreground and a background, palette numbers 0 to 15 each.
struct PenColours {
    int foreground = 7;
    int background = 0;
};

// What gave the foreground: bold brightens one given by 30-37, as terminals do, never one
// given by 38;5;N, 38;2;R;G;B or 90-97; the defaults' as the reader's PenRules say.
enum class ForegroundFrom { Defaults, Ansi, Extended };

// What the SGR sequences so far have set.
struct Pen {
    PenColours colours;  // as last chosen; a background may be 8 to 15
    ForegroundFrom foregroundFrom = ForegroundFrom::Defaults;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// Applies the parameters of one SGR sequence (what stands between "ESC [" and "m", such as
// "0;1;31" or "38;2;255;0;0") to pen: 0, 1, 5, 7, 22, 25, 27, 30-37, 38;5;N, 38;2;R;G;B, 39,
// 40-47, 48;5;N, 48;2;R;G;B, 49, 90-97 and 100-107; an empty parameter is 0. RGB colours
// take the nearest palette colour. defaults are the colours of 0, 39 and 49. Every other
// parameter is skipped (a 38 or 48 without its colour ends the sequence); the result is then
// the first of them as written ("4", "38;5;300"), the others still applied.
std::optional<std::string> applySgr(std::string_view parameters, const PenColours& defaults,
                                    Pen& pen);

// How a reader shows bold and blink.
struct PenRules {
    bool boldBrightensDefaults = false;  // ANSI art: the defaults stand for 37 and 40
    bool blinkBrightens = false;         // iCE colours: blink gives a bright background
};

// The colours a character drawn with the pen shows: bold turns a foreground of 0 to 7 given
// by 30-37 (or by the defaults, as rules say) to its bright form; with rules.blinkBrightens,
// blink does so to a background of 0 to 7; then reverse swaps the two. The background may be
// 8 to 15.
PenColours drawnColours(const Pen& pen, const PenRules& rules);

// The colours the pen erases with, as a terminal with background colour erase does: its
// colours as drawnColours gives them, but never reversed.
PenColours erasingColours(const Pen& pen, const PenRules& rules);

}  // namespace kit
