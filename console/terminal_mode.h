// The terminal's settings and the signals of the run: raw input while the program runs, the
// exact settings put back on every way out, a signal that ends the program included.
#pragma once

#include <signal.h>

#include <string_view>

namespace console {

// Puts the terminal of fd into raw mode for the run: no echo, no line buffering, no signal
// keys, no flow control, no CR-to-LF translation. Its settings are remembered first.
void enterRawMode(int fd);
// Puts back exactly the settings enterRawMode found; does nothing when they are back already.
void restoreTerminalMode();

// The signals of the run (those ignored from the start stay ignored). Every signal whose
// default ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, the real-time
// signals ...): the handler writes leaveSequence to terminalFd (when not empty; 1 is
// standard output), puts the terminal settings back, removes the registered temporary file
// and ends the program with status 128 + signal. SIGPIPE and SIGXFSZ are ignored, so the
// write fails instead. A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT)
// puts the terminal back, then takes its default action; a sanitizer build leaves faults to
// the sanitizer. SIGTSTP puts the terminal back and stops; SIGCONT takes raw mode again and
// asks for a redraw, unless an ending signal waits (kill %1 sends SIGTERM, then SIGCONT):
// then the program ends at once. A program not in the foreground of its terminal leaves the
// terminal as it is when it ends, so that no write stops it again (SIGTTOU).
void handleEndingSignals(std::string_view leaveSequence, int terminalFd = 1);
// Holds the ending signals and SIGTSTP back while true, so that they never cut a write to
// the terminal. The end of the outermost hold of a thread lets through only the signals it
// held back: those the thread blocked before stay blocked.
void holdEndingSignals(bool hold);
// The ending signals: every signal whose default ends the process but SIGPIPE and SIGXFSZ,
// the real-time signals included.
sigset_t endingSignals();

// Bytes a signal ending the program writes to standard output after putting the terminal
// back, or none (empty). They are not copied: they must stay in place until replaced, and
// are changed only while the ending signals are held.
void setEndingOutput(std::string_view bytes);

// How many temporary files a signal ending the program can remove at once.
inline constexpr int TEMPORARY_FILE_SLOTS = 3;
inline constexpr int ALL_TEMPORARY_FILES = -1;

// A temporary file a signal ending the program must remove (the path is copied). Returns its
// slot for forgetTemporaryFile, or -1 when every slot is taken.
int rememberTemporaryFile(const char* path);
// Leaves the file of the slot (of every slot with ALL_TEMPORARY_FILES) alone again.
void forgetTemporaryFile(int slot = ALL_TEMPORARY_FILES);

// Watches for changes of the terminal's size (SIGWINCH).
void watchWindowSize();
// True once after each change of size, or continue after a stop, since the last call: the
// whole screen is to be drawn anew.
bool takeWindowSizeChange();
// A descriptor that becomes readable when the size changes or the program continues, for
// waits on the input; -1 when the size is not watched.
int windowChangeFd();

}  // namespace console
