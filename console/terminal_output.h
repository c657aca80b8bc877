// Drawing the visible page on a terminal: a record of what the terminal shows, so that each
// refresh sends only what changed, in as few bytes and colour changes as it can.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/text_screen.h"

namespace console {

enum class ColourDepth {
    Ansi16,     // the 16 ANSI colours nearest to the palette
    TrueColour  // the palette's exact RGB
};

// The terminal's colours: 24-bit when COLORTERM says "truecolor" or "24bit".
ColourDepth colourDepthFor(const char* colorTerm);

// The one SGR sequence that sets the whole pen of an attribute, whatever was in use: reset,
// blink when bit 7 is set, the foreground, the background (0 to 7).
std::string fullPen(int attribute, ColourDepth depth);

// Pens that are no attribute: not known, and the terminal's own colours just after SGR 0.
inline constexpr int UNKNOWN_PEN = -1;
inline constexpr int RESET_PEN = -2;

// The one SGR sequence that takes the pen from attribute from to attribute to, naming only what
// differs (blink as 5 or 25, the foreground, the background); empty when nothing does. From
// RESET_PEN it names the whole pen without a reset; from UNKNOWN_PEN it is fullPen.
std::string penChange(int from, int to, ColourDepth depth);

inline constexpr std::int32_t UNKNOWN_CELL = -1;

// What the terminal shows in the top-left 80 x 25 cells (or the part of them that fits).
struct TerminalView {
    int rows = SCREEN_ROWS;  // size of the terminal
    int cols = SCREEN_COLS;
    ColourDepth depth = ColourDepth::Ansi16;
    // Character | attribute << 8 that each cell shows, row by row (the byte 0 kept as 20h, which
    // shows the same); UNKNOWN_CELL when not known.
    std::array<std::int32_t, SCREEN_ROWS * SCREEN_COLS> cells{};
    // Where the terminal's cursor stands: row 0 when not known; column 0 with a known row after
    // a write in the last column, when the terminal waits to wrap.
    int cursorRow = 0;
    int cursorCol = 0;
    int pen = -1;          // the attribute the terminal writes in; -1 when not known
    int cursorShown = -1;  // 1 shown, 0 hidden, -1 not known
    int cursorStyle = -1;  // the DECSCUSR style in force; -1 when not known
    // The terminal repeats the ASCII character before REP (CSI n b); not every terminal does.
    bool repeatsCharacters = false;
    bool noticeShown = false;  // the terminal shows the too-small notice, not the screen
};

// The smallest terminal that shows the screen: 80 columns, rows 1 to 24 (row 25 is drawn
// where the terminal has it).
inline constexpr int MIN_TERMINAL_ROWS = 24;
inline constexpr int MIN_TERMINAL_COLS = 80;
// True when the terminal is smaller than that: the notice then takes the place of the screen.
bool terminalTooSmall(const TerminalView& view);

// Whether the terminal takes REP after an ASCII character: xterm itself (it sets XTERM_VERSION)
// and tmux (it sets TMUX) do; others that call themselves xterm may not.
bool repeatsCharactersFor(const char* xtermVersion, const char* tmux);

// A terminal of the given size just cleared with CLEAR_TERMINAL: nothing of the screen is on it
// yet and its cursor is at the top left.
TerminalView clearedView(int rows, int cols, ColourDepth depth);

// Sent once at start and after a change of the terminal's size: default colours, cursor to
// the top left, the whole terminal erased.
inline constexpr std::string_view CLEAR_TERMINAL = "\x1b[0m\x1b[H\x1b[2J";

// Sent at the end: colours reset, the cursor shown in the terminal's default shape at the
// start of the line below the drawn screen.
inline constexpr std::string_view LEAVE_TERMINAL = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\r\n";

// The bytes that bring the terminal from view up to the visible page of state, its cursor
// and its pending bells (which are then cleared); view then records the new content. Empty
// when the terminal already shows everything. Each cursor move takes the shortest of the
// absolute and relative forms; blanks are erased (the whole terminal, a row's tail, a run)
// only where that leaves exactly them and touches nothing beyond the screen. The terminal is
// taken to wait to wrap after a write in its last column, as xterm and its kin do.
std::string renderChanges(TerminalView& view, ConsoleState& state);

// In place of the screen on a terminal too small for it: the line "<program> needs a
// terminal of at least 80 × 24; this one is C × R", centred on a cleared terminal (once),
// and the pending bells. The screen is drawn whole again once the size changes.
std::string renderSmallTerminalNotice(TerminalView& view, ConsoleState& state,
                                      std::string_view program);

}  // namespace console
