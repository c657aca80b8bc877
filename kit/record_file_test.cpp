/*
 * Exercises the record file on real files and devices: opening old, new and unreachable paths,
 * then appends that succeed or fail. Failures are provoked through the system itself, with a full
 * device and a file size limit.
 */
#include "kit/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <string>

#include "tests/support/process_run.h"

namespace kit {
namespace {

using testsupport::readFileBytes;
using testsupport::ScratchDirectory;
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
    // O_CREAT makes a missing file but not a missing directory, hence ENOENT.
    EXPECT_EQ(openRecordFile((scratch.path / "no" / "such.jsonl").string(), file), ENOENT);
    EXPECT_EQ(file.fd, -1);
}

// On Linux /dev/full opens normally but fails writes with ENOSPC.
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
    // Exceeding the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write fail with EFBIG.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The old content is 10 bytes, so the limit is 14 and only 4 bytes of the 24-byte record fit.
    // Only the soft limit drops, so it can be raised again afterwards.
    small.rlim_cur = old.size() + 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int error = appendRecord(file, "{\"a\":\"a longer record\"}\n");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    closeRecordFile(file);

    // The error is the write's own, even though the cut back succeeded.
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFileBytes(path), old);
}

}  // namespace
}  // namespace kit
