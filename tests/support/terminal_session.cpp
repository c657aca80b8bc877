/*
 * Runs a program on a pseudo-terminal and mirrors its screen in a libvterm emulator. startSession
 * sets up the emulator and forks the program; from then on bytes move when pumpOutput, waitUntil,
 * waitForExit or typeBurst call readOutput, which adds them to session.output and feeds the
 * emulator. No thread does this in the background, so the shown functions give the state as of the
 * last read, and a test has to wait or pump after typing before it looks. Once the terminal
 * closes, reap records the exit status in the session.
 */
#include "tests/support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "console/cp437.h"
#include "console/utf8.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/text_palette.h"

#ifdef HAVE_VTERM
#include <vterm.h>
#endif

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The environment of the program: ours, with the terminal type and colour depth set.
std::vector<std::string> sessionEnvironment(const std::string& colorTerm) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // Inherited values are dropped, not just overridden, so the program sees one TERM, and no
        // COLORTERM at all when colorTerm is empty.
        if (text.starts_with("TERM=") || text.starts_with("COLORTERM=")) continue;
        variables.emplace_back(text);
    }
    variables.emplace_back("TERM=xterm-256color");
    if (!colorTerm.empty()) variables.push_back("COLORTERM=" + colorTerm);
    return variables;
}

// Collects the exit status once; later calls return at the first test. With wait it blocks until
// the program ends, otherwise it just looks.
void reap(TerminalSession& session, bool wait) {
    if (session.ended || session.pid < 0) return;
    int status = 0;
    const pid_t done = ::waitpid(session.pid, &status, wait ? 0 : WNOHANG);
    // With WNOHANG a program still running gives 0, which leaves the session as it was.
    if (done != session.pid) return;
    session.ended = true;
    session.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef HAVE_VTERM

// libvterm calls this while readOutput feeds it bytes; user is the session given to startSession,
// which therefore must stay at its address. Returning 1 tells libvterm the property was handled.
int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto& session = *static_cast<TerminalSession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session.cursorVisible = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) session.cursorShape = value->number;
    return 1;
}

// libvterm keeps a pointer to this table, so it has to outlive every session.
const VTermScreenCallbacks SCREEN_CALLBACKS = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = onTermProp;
    return callbacks;
}();

// The palette number of a colour the terminal shows, or -1.
int paletteNumber(const VTermScreen* screen, VTermColor colour, bool background) {
    // The terminal's default colours come first, since they would otherwise be matched by their
    // RGB values and pass for palette colours.
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return -1;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        // ANSI numbers red 1 and blue 4; the display the other way round.
        const int index = colour.indexed.idx;
        // Bits 0 and 2 change places while green and the bright bit stay: 1 becomes 4, 3 becomes 6
        // and 12 becomes 9.
        return (index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2);
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    // Colours given as 24-bit values, and indexed ones from 16 up, count as palette colours just
    // when all three components match exactly.
    for (int number = 0; number < 16; ++number) {
        const PaletteColour& rgb = TEXT_PALETTE[number];
        if (colour.rgb.red == rgb.red && colour.rgb.green == rgb.green &&
            colour.rgb.blue == rgb.blue) {
            return number;
        }
    }
    return -1;
}

#endif

// Reads what the program wrote within the time left; false once the terminal has closed.
bool readOutput(TerminalSession& session, int timeoutMs) {
    if (session.master < 0) return false;
    pollfd watch{session.master, POLLIN, 0};
    // Nothing to read yet is no end; the caller decides whether time is left.
    if (::poll(&watch, 1, timeoutMs) <= 0) return true;
    char buffer[16384];
    const ssize_t count = ::read(session.master, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) return true;
    if (count <= 0) return false;  // EIO: every process has closed the terminal
    session.output.append(buffer, static_cast<std::size_t>(count));
#ifdef HAVE_VTERM
    vterm_input_write(session.terminal, buffer, static_cast<std::size_t>(count));
    // Answers to the program's queries go back to it, as a terminal's would.
    char reply[1024];
    // The buffer takes up to 1024 bytes at a time, so the loop runs until libvterm has no more
    // answers.
    while (const std::size_t n = vterm_output_read(session.terminal, reply, sizeof reply)) {
        if (::write(session.master, reply, n) < 0) break;
    }
#endif
    return true;
}

}  // namespace

bool terminalSessionsAvailable() {
#ifdef HAVE_VTERM
    return true;
#else
    return false;
#endif
}

TerminalSession::~TerminalSession() {
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to an end.
    if (pid > 0 && !ended) {
        ::kill(pid, SIGKILL);
        reap(*this, true);
    }
    if (master >= 0) ::close(master);
#ifdef HAVE_VTERM
    if (terminal != nullptr) vterm_free(terminal);
#endif
}

void startSession(TerminalSession& session, const SessionRequest& request) {
    session.rows = request.rows;
    session.cols = request.cols;
#ifdef HAVE_VTERM
    session.terminal = vterm_new(request.rows, request.cols);
    vterm_set_utf8(session.terminal, 1);
    VTermScreen* screen = vterm_obtain_screen(session.terminal);
    // The emulator is ready before the fork, so no output can arrive ahead of it.
    vterm_screen_set_callbacks(screen, &SCREEN_CALLBACKS, &session);
    vterm_screen_reset(screen, 1);
    vterm_state_set_bold_highbright(vterm_obtain_state(session.terminal),
                                    request.boldBrightens ? 1 : 0);
#endif
    // The argument and environment arrays are built before the fork, which leaves the child no
    // memory to allocate. They point into words and variables, which must not change until execve.
    std::vector<std::string> words{request.program};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = sessionEnvironment(request.colorTerm);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    PseudoTerminal pair;
    // The program's terminal gets the same size as the emulator; otherwise its lines would wrap at
    // a different column from the one shown.
    if (!openPseudoTerminal(pair, false, request.rows, request.cols)) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The terminal becomes the program's controlling terminal and its standard streams.
        if (::login_tty(pair.terminal) != 0) ::_exit(125);
        // The exit status tells which step failed: 125 for taking over the terminal, 126 for the
        // directory and 127 for running the program.
        if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) ::_exit(126);
        ::execve(request.program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pair.terminal);
    // Our copy of the terminal end is closed by now, so reads from master can report the end once
    // the program's side has closed its own.
    session.master = pair.master;
    session.pid = pid;
}

void typeKeys(TerminalSession& session, std::string_view keys) {
    while (!keys.empty()) {
        // A write may take just part of the keys; the rest goes out in the next turn.
        const ssize_t count = ::write(session.master, keys.data(), keys.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        keys.remove_prefix(static_cast<std::size_t>(count));
    }
}

void typeBurst(TerminalSession& session, std::string_view keys) {
    // Writes must not block here: room for some bytes does not mean room for the whole burst. The
    // flags are put back at the end, since typeKeys counts on a blocking write.
    const int flags = ::fcntl(session.master, F_GETFL);
    ::fcntl(session.master, F_SETFL, flags | O_NONBLOCK);
    while (!keys.empty() && session.master >= 0) {
        pollfd watch{session.master, POLLIN | POLLOUT, 0};
        if (::poll(&watch, 1, 1000) <= 0) continue;
        // Output is taken before more keys are sent, so that a program stuck writing to a full
        // terminal gets free to read its input.
        if ((watch.revents & POLLIN) != 0 && !readOutput(session, 0)) break;
        if ((watch.revents & POLLOUT) == 0) continue;
        const ssize_t count = ::write(session.master, keys.data(), keys.size());
        if (count > 0) keys.remove_prefix(static_cast<std::size_t>(count));
        // EAGAIN and EINTR mean try again after the next poll; other errors end the burst with the
        // remaining keys unsent.
        if (count < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    if (session.master >= 0) ::fcntl(session.master, F_SETFL, flags);
}

void pumpOutput(TerminalSession& session, std::chrono::milliseconds duration) {
    const auto deadline = Clock::now() + duration;
    // The time left is worked out anew each turn, so a program that keeps writing cannot stretch
    // the duration.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return;
        if (!readOutput(session, static_cast<int>(left.count()))) {
            reap(session, true);
            return;
        }
    }
}

bool waitUntil(TerminalSession& session, const std::function<bool()>& condition,
               std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // The condition is tested before any read, so one that already holds returns true at once,
    // even with a timeout of 0.
    while (!condition()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // Reads last at most 50 ms, so a condition about something other than output, such as a
        // file appearing, is still tested regularly.
        if (!readOutput(session, static_cast<int>(std::min<long>(left.count(), 50)))) {
            reap(session, true);
            // Reaping may have changed ended and exitStatus, so the condition gets a last test.
            return condition();
        }
    }
    return true;
}

bool waitForText(TerminalSession& session, int row, int col, std::string_view text,
                 std::chrono::milliseconds timeout) {
    return waitUntil(
        session,
        [&] {
            const std::string shown = shownRow(session, row);
            // Columns count characters; the row is UTF-8, so find the byte of column col.
            std::size_t at = 0;
            // Each turn skips one character with its continuation bytes, those of the form
            // 10xxxxxx. For column 3 of a row starting with a 2-byte and a 3-byte character, at
            // goes from 0 to 2 to 5.
            for (int c = 1; c < col && at < shown.size(); ++c) {
                ++at;
                while (at < shown.size() &&
                       (static_cast<unsigned char>(shown[at]) & 0xC0) == 0x80) {
                    ++at;
                }
            }
            // at is never past the end of the row, which compare requires; text longer than the
            // rest of the row does not match.
            return shown.compare(at, text.size(), text) == 0;
        },
        timeout);
}

// The result -1 also stands for a program ended by a signal; session.ended tells that from a
// timeout.
int waitForExit(TerminalSession& session, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!session.ended && Clock::now() < deadline) {
        // Output is read while waiting, as a program blocked on a full terminal would never reach
        // its exit.
        if (!readOutput(session, 50)) {
            reap(session, true);
            break;
        }
        reap(session, false);
    }
    if (!session.ended) return -1;
    // Whatever the program wrote last may still wait in the terminal.
    for (;;) {
        // A zero timeout takes what is already there and stops at the first moment without data,
        // or when the terminal reports its end.
        pollfd watch{session.master, POLLIN, 0};
        if (::poll(&watch, 1, 0) <= 0 || !readOutput(session, 0)) break;
    }
    return session.exitStatus;
}

ShownCell shownCell(const TerminalSession& session, int row, int col) {
    ShownCell shown;
#ifdef HAVE_VTERM
    const VTermScreen* screen = vterm_obtain_screen(session.terminal);
    VTermScreenCell cell{};
    // Rows and columns count from 1 here and from 0 in libvterm. A position outside the screen
    // gives the default cell, a space in default colours.
    if (vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell) == 0) return shown;
    // An empty cell holds 0 and is shown as a space, so cleared and written blanks look alike. Of
    // a character with combining marks the first code point is kept.
    shown.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    shown.foreground = paletteNumber(screen, cell.fg, false);
    shown.background = paletteNumber(screen, cell.bg, true);
    shown.blink = cell.attrs.blink != 0;
#else
    (void)session;
    (void)row;
    (void)col;
#endif
    return shown;
}

std::string shownRow(const TerminalSession& session, int row) {
    std::string text;
    // Trailing blanks are kept, so a row has one glyph for each column, whatever its length in
    // bytes.
    for (int col = 1; col <= session.cols; ++col) {
        console::appendUtf8(text, shownCell(session, row, col).glyph);
    }
    return text;
}

ShownCursor shownCursor(const TerminalSession& session) {
#ifdef HAVE_VTERM
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(session.terminal), &position);
    return {position.row + 1, position.col + 1};
#else
    (void)session;
    return {};
#endif
}

// The comparison covers 25 rows of 80 whatever the session's size, and screen must hold all 4000
// bytes, as it is indexed without a check.
std::string screenDifference(const TerminalSession& session, std::string_view screen) {
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            // A row takes 160 bytes, two for each cell: row 2, column 3 has its character at 164
            // and its attribute at 165.
            const std::size_t at = static_cast<std::size_t>(160 * (row - 1) + 2 * (col - 1));
            const auto character = static_cast<std::uint8_t>(screen[at]);
            const auto attribute = static_cast<std::uint8_t>(screen[at + 1]);
            const ShownCell shown = shownCell(session, row, col);
            const char32_t glyph = console::cp437Glyph(character);
            // Attribute 9Eh, for example, is foreground 14 on background 1 with blink. Default
            // colours are shown as -1 and match no attribute, so the program has to set the
            // colours of blank cells as well.
            const int foreground = attribute & 0x0F;
            const int background = (attribute >> 4) & 0x07;
            const bool blink = (attribute & 0x80) != 0;
            if (shown.glyph != glyph || shown.foreground != foreground ||
                shown.background != background || shown.blink != blink) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "row %d col %d shows U+%04X in %d on %d%s, expected U+%04X in %d on "
                              "%d%s",
                              row, col, static_cast<unsigned>(shown.glyph), shown.foreground,
                              shown.background, shown.blink ? " blinking" : "",
                              static_cast<unsigned>(glyph), foreground, background,
                              blink ? " blinking" : "");
                return text;
            }
        }
    }
    return {};
}

}  // namespace testsupport
