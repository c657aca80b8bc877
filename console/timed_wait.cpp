/*
 * Both waits end in waitFor, which raises a negative length to zero and then either calls the hook
 * or sleeps.
 */
#include "console/timed_wait.h"

#include <thread>

namespace console {

namespace {

WaitHook waitHook = nullptr;

}  // namespace

void waitFor(std::chrono::steady_clock::duration length) {
    if (length < std::chrono::steady_clock::duration::zero()) {
        length = std::chrono::steady_clock::duration::zero();
    }
    if (waitHook) {
        waitHook(length);
        return;
    }
    std::this_thread::sleep_for(length);
}

void waitUntil(std::chrono::steady_clock::time_point moment) {
    // A moment already past gives a negative difference, which waitFor turns into zero.
    waitFor(moment - std::chrono::steady_clock::now());
}

void setWaitHook(WaitHook hook) {
    waitHook = hook;
}

}  // namespace console
