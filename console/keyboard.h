// Keys and the command line: pollKey, readChars, commandTail. The key type and scan codes are
// in key_codes.h, the command line in command_line.cpp, the keys themselves in keyboard.cpp.
#pragma once

#include <optional>
#include <string>

#include "console/command_line.h"
#include "console/key_codes.h"

namespace console {

// Looks for a key without waiting; each key is delivered once. At the end of redirected
// input the program ends as a normal end does.
KeyPress pollKey();

// Waits for the next key, using no CPU while none is there, and returns it; nothing once
// redirected input has ended with no whole key left, each caller applying its own rule to
// that end. A terminal that has gone ends the program as pollKey does.
std::optional<KeyPress> waitForKey();

// Waits for n keys, no echo; an extended key gives the single byte 0. At the end of
// redirected input the program ends as pollKey ends it.
std::string readChars(int n);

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

// When on, a character typed on a terminal that code page 437 has no form for rings the bell
// (it is dropped either way). Off at start.
void setBellForUnmappedCharacters(bool on);

// When on, a character code page 437 has no form for is a key of its own, its UTF-8 bytes
// (data entry on a form with a field table takes any character), from a terminal as from
// redirected input, which is then read as UTF-8 text as well: a character of two to four
// bytes is one key, its CP437 byte where code page 437 has it. Off at start: such a
// character typed on a terminal is dropped (takeUnmappedCharacter), and each byte of
// redirected input is a key.
void setUnicodeKeys(bool on);

// The first character typed on a terminal since the last call that code page 437 has no
// form for (such characters are dropped), in UTF-8; empty when there was none.
std::string takeUnmappedCharacter();

// When set, called each time the program looks for a key (every pollKey), before the input
// is read: tests and fuzzers check the program's state there. nullptr removes it.
using KeyHook = void (*)();
void setKeyHook(KeyHook hook);

}  // namespace console
