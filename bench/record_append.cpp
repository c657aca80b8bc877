// What the lock and the space reservation of a record append cost: appendRecord against an
// append without them (ending signals held, the size looked up, one write and fsync) of the
// same 285 bytes (a record of the example form), in turns of 1,000 records each, on a file
// in the directory given. Prints the median microseconds per record of each. Not part of
// the tests.
// Usage: record_append DIRECTORY [TURNS]   (default: 20 turns)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/terminal_mode.h"
#include "kit/records/record_file.h"

namespace {

constexpr int RECORDS_PER_TURN = 1000;

using Clock = std::chrono::steady_clock;

double microsecondsPerRecord(Clock::time_point start) {
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / RECORDS_PER_TURN;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An append as it is without the lock and the reservation.
bool appendWithoutLock(int fd, const std::string& record) {
    console::holdEndingSignals(true);
    struct stat before {};
    const bool done =
        ::fstat(fd, &before) == 0 &&
        ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()) &&
        ::fsync(fd) == 0;
    console::holdEndingSignals(false);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: record_append DIRECTORY [TURNS]\n");
        return 2;
    }
    const std::string directory = argv[1];
    const int turns = argc > 2 ? std::atoi(argv[2]) : 20;
    const std::string record = std::string(284, 'r') + "\n";
    const std::string lockedPath = directory + "/record_append.locked";
    const std::string barePath = directory + "/record_append.bare";

    kit::RecordFile locked;
    if (const int error = kit::openRecordFile(lockedPath, locked); error != 0) {
        std::fprintf(stderr, "record_append: %s: cannot open\n", lockedPath.c_str());
        return 1;
    }
    const int bare = ::open(barePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (bare < 0) {
        std::fprintf(stderr, "record_append: %s: cannot open\n", barePath.c_str());
        return 1;
    }

    std::vector<double> lockedTimes;
    std::vector<double> bareTimes;
    for (int turn = 0; turn < turns; ++turn) {
        auto start = Clock::now();
        for (int i = 0; i < RECORDS_PER_TURN; ++i) {
            if (kit::appendRecord(locked, record) != 0) return 1;
        }
        lockedTimes.push_back(microsecondsPerRecord(start));
        start = Clock::now();
        for (int i = 0; i < RECORDS_PER_TURN; ++i) {
            if (!appendWithoutLock(bare, record)) return 1;
        }
        bareTimes.push_back(microsecondsPerRecord(start));
    }
    kit::closeRecordFile(locked);
    ::close(bare);
    ::unlink(lockedPath.c_str());
    ::unlink(barePath.c_str());

    const double withLock = median(lockedTimes);
    const double withoutLock = median(bareTimes);
    std::printf("appendRecord (lock, reservation, write, fsync): %.2f us per record\n", withLock);
    std::printf("the same without lock and reservation:         %.2f us per record\n", withoutLock);
    std::printf("lock and reservation:                          %.2f us per record\n",
                withLock - withoutLock);
    return 0;
}
