// What a burst of keys costs the designer on a terminal: 100,000 alternating Right and Left
// keys typed at once into a pseudo-terminal (as a held key or a paste delivers them), and the
// write(2) calls and bytes kovrix spends on them, read from /proc/<pid>/io.
// Usage: key_burst KOVRIX [KEYS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/terminal_session.h"

namespace {

using namespace std::chrono_literals;

struct WriteCounts {
    long calls = 0;
    long bytes = 0;
};

// The write(2) calls and bytes written so far by the process, from the kernel's accounting.
WriteCounts writesOf(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    WriteCounts counts;
    std::string name;
    long value = 0;
    while (io >> name >> value) {
        if (name == "syscw:") counts.calls = value;
        if (name == "wchar:") counts.bytes = value;
    }
    return counts;
}

constexpr const char* RIGHT = "\x1b[C";
constexpr const char* LEFT = "\x1b[D";
constexpr const char* DOWN = "\x1b[B";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_burst KOVRIX [KEYS]\n");
        return 2;
    }
    const int keys = argc > 2 ? std::atoi(argv[2]) : 100000;
    testsupport::ScratchDirectory scratch;
    testsupport::writeFileBytes(scratch.path / "BURST.SCR",
                                testsupport::imageFile(testsupport::filledScreen('.', 0x17)));
    testsupport::TerminalSession session;
    const std::string kovrix = std::filesystem::absolute(argv[1]).string();
    testsupport::startSession(session, {kovrix, {"BURST"}, scratch.path});
    const auto cursorAt = [&](int row, int col) {
        const testsupport::ShownCursor cursor = testsupport::shownCursor(session);
        return cursor.row == row && cursor.col == col;
    };
    if (!testsupport::waitUntil(
            session, [&] { return cursorAt(1, 1); }, 10s)) {
        std::fprintf(stderr, "key_burst: kovrix did not start\n");
        return 1;
    }
    testsupport::pumpOutput(session, 200ms);

    std::string burst;
    for (int key = 0; key < keys; ++key) burst += key % 2 == 0 ? RIGHT : LEFT;
    burst += DOWN;  // the mark that the burst has been taken
    const WriteCounts before = writesOf(session.pid);
    const auto start = std::chrono::steady_clock::now();
    testsupport::typeBurst(session, burst);
    if (!testsupport::waitUntil(
            session, [&] { return cursorAt(2, 1); }, 120s)) {
        const testsupport::ShownCursor cursor = testsupport::shownCursor(session);
        std::fprintf(stderr, "key_burst: the burst was not taken (cursor at %d,%d%s)\n", cursor.row,
                     cursor.col, session.ended ? ", kovrix ended" : "");
        return 1;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    testsupport::pumpOutput(session, 200ms);
    const WriteCounts after = writesOf(session.pid);
    std::printf("%d keys (+1 Down) in one burst: %ld write(2) calls, %ld bytes, %.0f ms\n", keys,
                after.calls - before.calls, after.bytes - before.bytes, ms);
    return 0;
}
