/*
 * Holds two pieces of process-wide state: a copy of the console taken at a failure stop, and the
 * path of a scratch directory made on demand. Until catchEndings has installed the hook, no copy
 * is taken and consoleAtFailure returns a default state.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string_view>

namespace fuzz {

namespace {

console::ConsoleState stateAtFailure;

void rememberState(int) {
    stateAtFailure = console::console();
}

std::string scratch;

void removeScratch() {
    // With an error_code, remove_all reports file errors without throwing; an exception leaving an
    // exit handler would call std::terminate.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

void catchEndings() {
    testsupport::catchEndings(nullptr, rememberState);
}

const console::ConsoleState& consoleAtFailure() {
    return stateAtFailure;
}

// "FZ" and six random capitals or digits, a DOS name that upper-casing leaves as it is, in
// $FUZZ_SCRATCH_PARENT (where fuzz/run_short.sh also clears what a crashed run left) or /tmp.
const std::string& scratchDirectory() {
    if (scratch.empty()) {
        constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        const char* parent = std::getenv("FUZZ_SCRATCH_PARENT");
        std::random_device random;
        for (int attempt = 0; attempt < 100 && scratch.empty(); ++attempt) {
            std::string name = std::string(parent ? parent : "/tmp") + "/FZ";
            for (int i = 0; i < 6; ++i) name += LETTERS[random() % LETTERS.size()];
            // mkdir fails if the name exists, so another process's directory is never adopted; the
            // next attempt draws a new name.
            if (::mkdir(name.c_str(), 0700) == 0) scratch = name;
        }
        if (scratch.empty()) fail("no scratch directory", __FILE__, __LINE__);
        std::atexit(removeScratch);
    }
    return scratch;
}

void writeFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail("open scratch file", __FILE__, __LINE__);
    // One call must take all the bytes: a short count fails just as -1 does.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(bytes.size()))
        fail("write scratch file", __FILE__, __LINE__);
}

void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "\ninvariant broken: %s (%s:%d)\n", what, file, line);
    // abort skips the atexit handlers, so removeScratch does not run and the scratch directory
    // stays.
    std::abort();
}

}  // namespace fuzz
