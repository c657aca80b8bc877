#include "console/platform.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/ascii.h"
#include "console/command_line.h"
#include "console/failures.h"
#include "console/posix_io.h"
#include "console/terminal_mode.h"
#include "console/terminal_output.h"
#include "console/text_screen.h"

namespace console {

namespace {

bool stdinTerminal = false;
bool screenTerminal = false;     // the screen is drawn on a terminal (terminalFd)
int terminalFd = STDOUT_FILENO;  // where the screen is drawn; -1: nowhere
bool drawing = false;            // the screen's terminal shows the visible page
bool finished = false;
TerminalView view;

TerminalView clearedTerminal() {
    int rows = SCREEN_ROWS;
    int cols = SCREEN_COLS;
    winsize size{};
    if (::ioctl(terminalFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        cols = size.ws_col;
    }
    TerminalView cleared = clearedView(rows, cols, colourDepthFor(std::getenv("COLORTERM")));
    cleared.repeatsCharacters =
        repeatsCharactersFor(std::getenv("XTERM_VERSION"), std::getenv("TMUX"));
    return cleared;
}

// All of bytes in one write(2) (more only if the terminal takes part of them).
void sendToTerminal(std::string_view bytes) {
    holdEndingSignals(true);
    writeAll(terminalFd, bytes);
    holdEndingSignals(false);
}

// The program's name as the user types it: the module name in lower case, blanks dropped.
std::string programName() {
    std::string name;
    for (const char c : moduleName()) {
        if (c != ' ') name += lowerAscii(c);
    }
    return name;
}

void restoreModeAtExit() {
    restoreTerminalMode();
}

}  // namespace

void startConsole(int argc, char** argv, std::string_view name) {
    openClosedStandardDescriptors();
    setCommandLine(argc, argv);
    setModuleName(name);
    stdinTerminal = ::isatty(STDIN_FILENO) == 1;
    screenTerminal = terminalFd >= 0 && ::isatty(terminalFd) == 1;
    console().echoToStdout = terminalFd == STDOUT_FILENO && !screenTerminal;
    console().tone.silent = !screenTerminal;
    handleEndingSignals(screenTerminal ? LEAVE_TERMINAL : std::string_view{}, terminalFd);
    if (stdinTerminal) {
        enterRawMode(STDIN_FILENO);
        std::atexit(restoreModeAtExit);
    }
    if (screenTerminal) {
        watchWindowSize();
        view = clearedTerminal();
        sendToTerminal(CLEAR_TERMINAL);
        drawing = true;
    }
}

void setTerminalOutput(int fd) {
    terminalFd = fd;
}

bool inputIsTerminal() {
    return stdinTerminal;
}
bool outputIsTerminal() {
    return screenTerminal;
}

int terminalRows() {
    return screenTerminal ? view.rows : SCREEN_ROWS;
}

void refreshDisplay() {
    if (!drawing) return;  // no terminal: bells stay counted, nothing is sent
    std::string out;
    if (takeWindowSizeChange()) {
        view = clearedTerminal();
        out = CLEAR_TERMINAL;
    }
    out += terminalTooSmall(view) ? renderSmallTerminalNotice(view, console(), programName())
                                  : renderChanges(view, console());
    if (!out.empty()) sendToTerminal(out);
}

void restoreTerminal() {
    if (finished) return;
    finished = true;
    if (drawing) {
        refreshDisplay();
        sendToTerminal(LEAVE_TERMINAL);
        drawing = false;
    }
    restoreTerminalMode();
}

bool screenHidden() {
    return view.noticeShown;
}

}  // namespace console
