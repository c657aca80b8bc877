// The signals that end the server, taken by a thread of their own with sigwait: no handler
// runs on a thread in the middle of an append, and none of the console's is installed.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

namespace serve {

// Blocks the ending signals in the calling thread, and so in every thread it starts later;
// ignores SIGPIPE and SIGXFSZ, so that a failed write reports its error. Call it first.
void blockEndingSignals();

// Starts the thread that waits for the first ending signal and then calls stop with it.
std::thread takeEndingSignals(std::function<void(int signal)> stop);

// Wakes the thread of takeEndingSignals when the server has ended without a signal.
void wakeSignalTaker(std::thread& taker);

}  // namespace serve
