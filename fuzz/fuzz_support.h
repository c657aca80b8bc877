// What the fuzz targets share: endings of the program turned into an exception the target
// catches, a scratch directory, and the check that stops the fuzzer on a broken invariant.
#pragma once

#include <string>

#include "console/text_screen.h"
#include "tests/support/program_ending.h"

namespace fuzz {

// The end of the program the code under test asked for (tests/support/program_ending.h).
using testsupport::ProgramEnded;

// From now on every ending of the program (a failure stop, a break, a normal end) throws
// ProgramEnded where it would exit.
void catchEndings();

// The console state at the moment of the last failure stop, before the ending put the
// console back.
const console::ConsoleState& consoleAtFailure();

// A directory of this process's own, made on first use and removed when the process exits.
const std::string& scratchDirectory();

// Writes the bytes to the file, replacing what it held.
void writeFile(const std::string& path, const std::string& bytes);

// Reports the broken invariant and aborts, so the fuzzer keeps the input.
[[noreturn]] void fail(const char* what, const char* file, int line);

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::fuzz::fail(#condition, __FILE__, __LINE__))
