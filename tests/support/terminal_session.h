// Runs a program of the toolkit in a pseudo-terminal, as a user would in a terminal
// window, and keeps what it shows in a terminal emulator (libvterm), so that tests can
// check the cells, their colours and the cursor as the user sees them. Without libvterm
// (HAVE_VTERM undefined) sessions are not available and tests skip.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;

namespace testsupport {

// True when this build can run terminal sessions.
bool terminalSessionsAvailable();

struct SessionRequest {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path directory;  // working directory; empty: the current one
    int rows = 25;
    int cols = 80;
    std::string colorTerm = "truecolor";  // COLORTERM: "truecolor" gives exact colours
    bool boldBrightens = false;  // bold shows the colours of SGR 30-37 in their bright forms
};

// One cell as the terminal shows it. Colours are numbers of the 16-colour text palette;
// -1 is the terminal's default colour or one outside the palette.
struct ShownCell {
    char32_t glyph = U' ';
    int foreground = -1;
    int background = -1;
    bool blink = false;
};

struct TerminalSession {
    int master = -1;  // our end of the pseudo-terminal
    pid_t pid = -1;
    VTerm* terminal = nullptr;
    int rows = 0;
    int cols = 0;
    std::string output;  // every byte the program wrote
    bool cursorVisible = true;
    int cursorShape = 0;  // 1 block, 2 underline, 3 bar (libvterm's numbers); 0 not set
    bool ended = false;
    int exitStatus = -1;  // once ended: the exit code, or -1 after a signal

    TerminalSession() = default;
    ~TerminalSession();  // kills a program still running
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
};

// Starts the program on a new pseudo-terminal of the given size, with TERM=xterm-256color
// and the requested COLORTERM.
void startSession(TerminalSession& session, const SessionRequest& request);

// Sends bytes as typed keys (a terminal's keys: "\r" Enter, "\x7f" Backspace, "\x1b[D" Left).
void typeKeys(TerminalSession& session, std::string_view keys);

// Sends bytes as one burst of typed keys (a paste, a held key), taking the program's output
// meanwhile, so that a long burst cannot leave both ends waiting for each other.
void typeBurst(TerminalSession& session, std::string_view keys);

// Takes the program's output into the emulator for the given time (or until it ends).
void pumpOutput(TerminalSession& session, std::chrono::milliseconds duration);

// Pumps the output until the condition holds; false when it still does not after timeout.
bool waitUntil(TerminalSession& session, const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Waits until row (from 1) shows text from column col (from 1), given in UTF-8.
bool waitForText(TerminalSession& session, int row, int col, std::string_view text,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Waits for the program to end; returns its exit status, or -1 when it did not end in time.
int waitForExit(TerminalSession& session,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));

// What the terminal shows: one cell, a row in UTF-8 (all its columns), the cursor (1-based).
ShownCell shownCell(const TerminalSession& session, int row, int col);
std::string shownRow(const TerminalSession& session, int row);
struct ShownCursor {
    int row = 0;
    int col = 0;
};
ShownCursor shownCursor(const TerminalSession& session);

// Compares what the terminal shows with a 4000-byte screen (glyphs of code page 437, colours,
// blink): empty when every cell matches, else a description of the first cell that does not.
std::string screenDifference(const TerminalSession& session, std::string_view screen);

}  // namespace testsupport
