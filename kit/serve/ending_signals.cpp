/*
 * Blocks the ending signals so that one thread can collect the first with sigwait and hand it to a
 * callback; the block must come before other threads start, since they inherit the mask.
 */
#include "kit/serve/ending_signals.h"

#include <pthread.h>

#include <utility>

#include "console/terminal_mode.h"

namespace serve {

void blockEndingSignals() {
    const sigset_t ending = console::endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

std::thread takeEndingSignals(std::function<void(int signal)> stop) {
    return std::thread([stop = std::move(stop)] {
        const sigset_t ending = console::endingSignals();
        int signal = 0;
        while (::sigwait(&ending, &signal) != 0) {
        }
        stop(signal);
    });
}

// The taker calls stop in this case too, with SIGTERM.
void wakeSignalTaker(std::thread& taker) {
    ::pthread_kill(taker.native_handle(), SIGTERM);
}

}  // namespace serve
