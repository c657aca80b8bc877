// The failure stop and the ending of a program: the one-line report, the wait for a key on
// an interactive console, the console put back, the exit or the end hook. The stops are
// declared in failures.h (the failure table and report line are in failures.cpp); the
// ending and its hooks are in failure_stop.cpp.
#pragma once

#include "console/failures.h"

namespace console {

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
