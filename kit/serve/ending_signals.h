// The signals around the server: the ending ones (SIGINT, SIGTERM, SIGHUP) are taken by the
// server's event loop, and kept from the threads that write records, so that no write of a
// record is interrupted; SIGPIPE and SIGXFSZ are ignored, so that a failed write reports its
// error.
#pragma once

#include <functional>

namespace serve {

// Ignores SIGPIPE and SIGXFSZ. Call it first.
void ignoreWriteSignals();

// Calls startThreads with the ending signals blocked, so that the threads it starts never
// take them; the calling thread's signal mask is restored afterwards.
void withEndingSignalsBlocked(const std::function<void()>& startThreads);

}  // namespace serve
