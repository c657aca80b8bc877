// The failure stop and the ending of a program: the one-line report, the wait for a key on
// an interactive console, the console put back, the exit or the end hook (failure_stop.cpp).
// It belongs to the ground floor: every console operation may stop, so this header includes
// only failures.h, the failure numbers and report lines.
#pragma once

#include <source_location>

#include "console/failures.h"

namespace console {

// The failure stop: the report line, the key wait on an interactive console, the ending.
[[noreturn]] void stopWithFailure(int number,
                                  std::source_location where = std::source_location::current());
// The stop of Ctrl-C or Ctrl-Break: "*Break*", the key wait, the ending with status 130.
[[noreturn]] void stopWithBreak();
// The end of a program whose terminal has gone (hung up): no key wait, status 128 + SIGHUP,
// as when the hang-up signal itself ends it.
[[noreturn]] void endAfterHangup();
// The normal end of a program: files closed, tone stopped, console put back, exit 0. When a
// write to the redirected standard output failed (other than for a reader gone), it is the
// failure stop "Device I/O error" instead.
[[noreturn]] void endProgram();

// Called first by stopWithFailure with the failure number (tests observe the state at the
// moment of failure through it).
using FailureObserver = void (*)(int number);
void setFailureObserver(FailureObserver observer);

// When set, called with the exit status at the very end of every ending in place of exit();
// the ending is then over, so a later stop starts a new one. Tests and fuzz targets throw
// from it to get back to their own code. Should it return, the process exits as usual.
using EndHook = void (*)(int status);
void setEndHook(EndHook hook);

}  // namespace console
