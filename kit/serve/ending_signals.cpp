/*
 * Ignores the write signals, and starts threads with the ending signals blocked.
 */
#include "kit/serve/ending_signals.h"

#include <pthread.h>
#include <signal.h>

#include "console/terminal_mode.h"

namespace serve {

void ignoreWriteSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

void withEndingSignalsBlocked(const std::function<void()>& startThreads) {
    const sigset_t ending = console::endingSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    // A new thread inherits its creator's mask and keeps it after the restore below.
    startThreads();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace serve
