#include "kit/records/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/process_run.h"
#include "tests/support/small_disk.h"

namespace kit {
namespace {

using testsupport::fillDisk;
using testsupport::freeBlocks;
using testsupport::readFileBytes;
using testsupport::ScratchDirectory;
using testsupport::SmallDisk;
using testsupport::writeFileBytes;

TEST(RecordFileTest, AppendsToWhatTheFileHeld) {
    ScratchDirectory scratch;
    const std::string path = (scratch.path / "out.jsonl").string();
    writeFileBytes(path, "{\"a\":\"1\"}\n");
    RecordFile file;
    ASSERT_EQ(openRecordFile(path, file), 0);
    EXPECT_FALSE(file.empty);
    EXPECT_EQ(appendRecord(file, "{\"a\":\"2\"}\n"), 0);
    closeRecordFile(file);
    EXPECT_EQ(readFileBytes(path), "{\"a\":\"1\"}\n{\"a\":\"2\"}\n");
}

TEST(RecordFileTest, KnowsANewFileIsEmpty) {
    ScratchDirectory scratch;
    RecordFile file;
    ASSERT_EQ(openRecordFile((scratch.path / "new.csv").string(), file), 0);
    EXPECT_TRUE(file.empty);
    ASSERT_EQ(appendRecord(file, "a\r\n"), 0);
    EXPECT_FALSE(file.empty);
    closeRecordFile(file);
}

TEST(RecordFileTest, RefusesAFileItCannotOpen) {
    ScratchDirectory scratch;
    RecordFile file;
    EXPECT_EQ(openRecordFile((scratch.path / "no" / "such.jsonl").string(), file), ENOENT);
    EXPECT_EQ(file.fd, -1);
}

TEST(RecordFileTest, ReportsAFullDevice) {
    RecordFile file;
    ASSERT_EQ(openRecordFile("/dev/full", file), 0);
    EXPECT_EQ(appendRecord(file, "{}\n"), ENOSPC);
    closeRecordFile(file);
}

// A limit on the file size stands for a disk that fills up in the middle of a record.
TEST(RecordFileTest, CutsAFailedAppendBackToTheOldLength) {
    ScratchDirectory scratch;
    const std::string path = (scratch.path / "out.jsonl").string();
    const std::string old = "{\"a\":\"1\"}\n";
    writeFileBytes(path, old);
    RecordFile file;
    ASSERT_EQ(openRecordFile(path, file), 0);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = old.size() + 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int error = appendRecord(file, "{\"a\":\"a longer record\"}\n");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    closeRecordFile(file);

    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFileBytes(path), old);
}

// Runs the append with the file size limited to limit bytes, as a disk that fills up in the
// middle of the record would stop it.
int appendWithSizeLimit(RecordFile& file, std::string_view record, rlim_t limit) {
    rlimit saved{};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return -1;
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int error = appendRecord(file, record);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    return error;
}

// Another writer appended after this one opened the file: a failed append of this one cuts
// back only to where the file stood under the lock, never into the other's record.
TEST(RecordFileTest, AFailedAppendKeepsAnotherWritersRecord) {
    ScratchDirectory scratch;
    const std::string path = (scratch.path / "out.jsonl").string();
    const std::string old = "{\"a\":\"1\"}\n";
    const std::string others = "{\"a\":\"2\"}\n";
    writeFileBytes(path, old);
    RecordFile mine;
    RecordFile theirs;
    ASSERT_EQ(openRecordFile(path, mine), 0);
    ASSERT_EQ(openRecordFile(path, theirs), 0);
    ASSERT_EQ(appendRecord(theirs, others), 0);
    EXPECT_EQ(
        appendWithSizeLimit(mine, "{\"a\":\"a longer record\"}\n", old.size() + others.size() + 4),
        EFBIG);
    closeRecordFile(mine);
    closeRecordFile(theirs);
    EXPECT_EQ(readFileBytes(path), old + others);
}

struct HeaderCase {
    const char* title;
    std::optional<std::string> before;  // the file when both writers open it; none: missing
    std::string after;                  // when each has appended one record
};

const HeaderCase HEADER_CASES[] = {
    {"a new file", std::nullopt, "N\r\n1\r\n2\r\n"},
    {"an empty file", "", "N\r\n1\r\n2\r\n"},
    {"a file with records", "N\r\n0\r\n", "N\r\n0\r\n1\r\n2\r\n"},
};

// Two writers open the same file while it is empty: only the first to append under the
// lock finds it empty and writes the header.
TEST(RecordFileTest, HeaderOnlyFromTheWriterFindingItEmpty) {
    for (const HeaderCase& c : HEADER_CASES) {
        SCOPED_TRACE(c.title);
        ScratchDirectory scratch;
        const std::string path = (scratch.path / "out.csv").string();
        if (c.before) writeFileBytes(path, *c.before);
        RecordFile first;
        RecordFile second;
        ASSERT_EQ(openRecordFile(path, first), 0);
        ASSERT_EQ(openRecordFile(path, second), 0);
        EXPECT_EQ(appendRecord(first, "1\r\n", "N\r\n"), 0);
        EXPECT_EQ(appendRecord(second, "2\r\n", "N\r\n"), 0);
        closeRecordFile(first);
        closeRecordFile(second);
        EXPECT_EQ(readFileBytes(path), c.after);
    }
}

// The append waits while another holds the file's lock, and goes on when it lets go.
TEST(RecordFileTest, WaitsForTheLockOfAnotherWriter) {
    ScratchDirectory scratch;
    const std::string path = (scratch.path / "out.jsonl").string();
    writeFileBytes(path, "");
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    RecordFile file;
    ASSERT_EQ(openRecordFile(path, file), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        appendRecord(file, "{}\n");
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    EXPECT_EQ(readFileBytes(path), "");
    ::flock(other, LOCK_UN);
    writer.join();
    ::close(other);
    closeRecordFile(file);
    EXPECT_EQ(readFileBytes(path), "{}\n");
}

// A record that needs more space than the disk has is refused before a byte is written, and
// a failed append leaves no space reserved behind the file.
TEST(RecordFileTest, AFullDiskTakesNothingAndKeepsItsSpace) {
    const SmallDisk disk("64k");
    if (disk.mountError != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.mountError);
    }
    const std::string path = disk.path + "/out.jsonl";
    const std::string old = "{\"a\":\"1\"}\n";
    writeFileBytes(path, old);
    RecordFile file;
    ASSERT_EQ(openRecordFile(path, file), 0);
    const std::string record = "{\"a\":\"" + std::string(20000, 'x') + "\"}\n";

    const std::uint64_t freeBefore = freeBlocks(disk.path);
    EXPECT_EQ(appendWithSizeLimit(file, record, old.size() + 10000), EFBIG);
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(freeBlocks(disk.path), freeBefore);

    fillDisk(disk.path);
    EXPECT_EQ(appendRecord(file, record), ENOSPC);
    closeRecordFile(file);
    EXPECT_EQ(readFileBytes(path), old);
}

}  // namespace
}  // namespace kit
