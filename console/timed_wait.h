// The console's timed waits (a tone still sounding, the pause before the failure stop's key
// wait) and the hook that takes their place, so tests and fuzzers need not wait.
#pragma once

#include <chrono>

namespace console {

// Waits for the given time, or hands it to the wait hook when one is set.
void waitFor(std::chrono::steady_clock::duration length);
// Waits until the given moment (not at all when it has passed); the hook gets what is left.
void waitUntil(std::chrono::steady_clock::time_point moment);

// When set, called in place of every timed wait with its length (zero when nothing is left
// to wait); nullptr restores the real waits.
using WaitHook = void (*)(std::chrono::steady_clock::duration length);
void setWaitHook(WaitHook hook);

}  // namespace console
