// Keys and the command line: pollKey, readChars, commandTail.
#pragma once

#include <string>

namespace console {

// Empty (no key waiting), one character byte 1 to 255, or the byte 0 and a scan code.
using KeyPress = std::string;

// Scan codes of the extended keys the programs act on.
inline constexpr int SCAN_ALT_F = 33;
inline constexpr int SCAN_F1 = 59;
inline constexpr int SCAN_F10 = 68;
inline constexpr int SCAN_HOME = 71;
inline constexpr int SCAN_UP = 72;
inline constexpr int SCAN_LEFT = 75;
inline constexpr int SCAN_RIGHT = 77;
inline constexpr int SCAN_END = 79;
inline constexpr int SCAN_DOWN = 80;
inline constexpr int SCAN_INS = 82;
inline constexpr int SCAN_DEL = 83;
inline constexpr int SCAN_CTRL_LEFT = 115;
inline constexpr int SCAN_CTRL_RIGHT = 116;
inline constexpr int SCAN_CTRL_END = 117;
inline constexpr int SCAN_F11 = 133;
inline constexpr int SCAN_F12 = 134;

// Looks for a key without waiting; each key is delivered once. At the end of redirected
// input the program ends as a normal end does.
KeyPress pollKey();

// Waits for n keys, no echo; an extended key gives the single byte 0.
std::string readChars(int n);

// The program's arguments as a DOS command tail: leading blanks dropped, cut at CR or NUL,
// a to z upper-cased, trailing blanks kept.
std::string commandTail();
void setCommandLine(int argc, char** argv);

// Blocks until input may have a key for pollKey (or timeoutMs passes; -1: no limit).
// Uses no CPU while it waits.
void waitForInput(int timeoutMs = -1);

// Reads what the input holds now, without waiting; true when it has reached its end and no
// whole key is left in it (the line editor then stops with "Input past end of file").
bool inputEnded();

// Drops every key already typed (the failure stop empties the keyboard buffer).
void flushKeyboard();

// Where keys come from: standard input by default. Tests hand in a pipe.
void setKeyboardInput(int fd);

}  // namespace console
