// How a program's console meets the real terminal: set-up at program start, bringing the
// terminal up to date with the visible page, and putting everything back at the end.
#pragma once

#include <string_view>

namespace console {

// Program start: opens /dev/null on closed standard descriptors, remembers the command
// line, finds out whether standard input and output are terminals (a tone takes no time
// without one), puts a terminal into raw mode and clears it once, installs the signal
// handlers that put the terminal back. moduleName is the 8-character name of the report.
void startConsole(int argc, char** argv, std::string_view moduleName);

// Where the screen is drawn, set before startConsole: standard output by default; a program
// whose standard output carries data gives the controlling terminal, or -1 for nowhere.
// Only the default output also takes the echo of written text when it is not a terminal.
void setTerminalOutput(int fd);

bool inputIsTerminal();
// True when the screen is drawn on a terminal (standard output unless setTerminalOutput).
bool outputIsTerminal();

// The rows of the terminal the screen is drawn on, as last measured (25 when there is none):
// row 25 of the screen shows only where the terminal has 25 rows or more.
int terminalRows();

// Brings the terminal up to date with the visible page, its cursor and pending bells.
// Writes nothing when the terminal already shows it; a no-op when output is not a terminal.
void refreshDisplay();

// The end of a program: a last refresh, colours reset, cursor shown in the terminal's
// default shape below the drawn screen, the terminal settings restored.
void restoreTerminal();

// True when the terminal shows the too-small notice instead of the screen (also after
// restoreTerminal, for what the notice left hidden).
bool screenHidden();

}  // namespace console
