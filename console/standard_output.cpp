#include "console/standard_output.h"

#include <cerrno>
#include <cstdio>

namespace console {

namespace {

bool stopped = false;  // a write failed: nothing more is sent
bool failed = false;   // and it failed with something other than EPIPE

void noteFailure(int error) {
    stopped = true;
    if (error != EPIPE) failed = true;
}

}  // namespace

void writeStandardOutput(std::string_view bytes) {
    if (stopped || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) noteFailure(errno);
}

void flushStandardOutput() {
    if (stopped) return;
    if (std::fflush(stdout) != 0) noteFailure(errno);
}

bool standardOutputFailed() {
    return failed;
}

}  // namespace console
