// A pseudo-terminal for tests: the test types on and reads from the master end, the code
// under test uses the terminal end as its keyboard or screen.
#pragma once

namespace testsupport {

struct PseudoTerminal {
    int master = -1;    // the test's end; closed on exec
    int terminal = -1;  // the program's end, not made the controlling terminal
};

// Opens a pair whose terminal reports rows x cols; raw: the terminal end passes every byte
// as it comes (no echo, no line editing), else it keeps the usual cooked settings.
// False when the system gives no pseudo-terminal.
bool openPseudoTerminal(PseudoTerminal& pair, bool raw, int rows = 25, int cols = 80);

// Closes both ends that are still open.
void closePseudoTerminal(PseudoTerminal& pair);

}  // namespace testsupport
