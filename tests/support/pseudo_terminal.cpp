/*
 * Opens the master end, unlocks and opens its terminal end, then sets the window size and, if
 * asked, raw mode before handing both to the caller. Failure while opening closes whatever was
 * obtained and leaves both ends at -1.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

// Overwrites the descriptors in pair, so a pair still open must be closed first.
bool openPseudoTerminal(PseudoTerminal& pair, bool raw, int rows, int cols) {
    pair.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The terminal end can be opened only after grantpt and unlockpt have succeeded.
    if (pair.master < 0 || ::grantpt(pair.master) != 0 || ::unlockpt(pair.master) != 0) {
        closePseudoTerminal(pair);
        return false;
    }
    ::fcntl(pair.master, F_SETFD, FD_CLOEXEC);
    pair.terminal = ::open(::ptsname(pair.master), O_RDWR | O_NOCTTY);
    if (pair.terminal < 0) {
        closePseudoTerminal(pair);
        return false;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(pair.master, TIOCSWINSZ, &size);
    if (raw) {
        termios settings{};
        ::tcgetattr(pair.terminal, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(pair.terminal, TCSANOW, &settings);
    }
    return true;
}

void closePseudoTerminal(PseudoTerminal& pair) {
    if (pair.terminal >= 0) ::close(pair.terminal);
    if (pair.master >= 0) ::close(pair.master);
    // Resetting to -1 makes a repeated close harmless.
    pair = PseudoTerminal{};
}

}  // namespace testsupport
