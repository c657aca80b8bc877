// Both programs started in hostile surroundings: standard output a pipe nobody reads, a full
// device or closed, standard input or error closed, a file size limit, a directory that
// cannot be synced. The work is done or refused exactly as in sound surroundings, and the
// status says what became of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/failure_report.h"
#include "tests/support/key_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using testsupport::directoryContents;
using testsupport::isReport;
using testsupport::PrintTo;
using testsupport::RunRequest;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

const std::string DUMP = testsupport::filledScreen('#', 0x1E);
const std::string OLD_IMAGE = testsupport::imageFile(testsupport::filledScreen('o', 0x07));
const std::string OLD_DEFINITIONS(900, 'Z');

// A designer session of twelve one-cell fields down column 1 (1080 bytes of records).
std::string twelveFields() {
    std::string keys;
    for (int field = 0; field < 12; ++field) {
        keys += testsupport::ALT_F + testsupport::ENTER + "\r" + "nn" + testsupport::DOWN;
    }
    return keys + testsupport::ESC;
}

// The files the programs start with: a dump, an image for the designer, and old results.
void placeFiles(const fs::path& directory) {
    writeFileBytes(directory / "DUMP.DMP", DUMP);
    writeFileBytes(directory / "DUMP.SCR", OLD_IMAGE);
    writeFileBytes(directory / "TEST.SCR", testsupport::imageFile(DUMP));
    writeFileBytes(directory / "TEST.DEF", OLD_DEFINITIONS);
}

RunRequest requestOf(std::string program, std::vector<std::string> arguments,
                     std::string input = {}) {
    RunRequest request;
    request.program = std::move(program);
    request.arguments = std::move(arguments);
    request.input = std::move(input);
    return request;
}

struct Outcome {
    RunResult result;
    std::map<std::string, std::string> files;  // the directory after the run
};

Outcome runIn(RunRequest request) {
    ScratchDirectory scratch;
    placeFiles(scratch.path);
    request.directory = scratch.path;
    Outcome run{testsupport::runProgram(request), {}};
    run.files = directoryContents(scratch.path);
    return run;
}

struct SurroundingsCase {
    std::string title;
    RunRequest request;  // in sound surroundings
    std::function<void(RunRequest&)> spoil;
};

void readerGone(RunRequest& request) {
    request.outputReaderGone = true;
}
void inputClosed(RunRequest& request) {
    request.closedDescriptors = {0};
}
void outputClosed(RunRequest& request) {
    request.closedDescriptors = {1};
}
void errorClosed(RunRequest& request) {
    request.closedDescriptors = {2};
}

// Cases whose spoilt run must end exactly as the sound one: status, files, report.
const SurroundingsCase SAME_END_CASES[] = {
    {"trellamo output reader gone", requestOf(TRELLAMO_PATH, {"DUMP.DMP"}), readerGone},
    {"kovrix output reader gone", requestOf(KOVRIX_PATH, {"TEST"}, twelveFields()), readerGone},
    {"kovrix refusal reader gone", requestOf(KOVRIX_PATH, {"NOPE"}, "\x1b"), readerGone},
    {"trellamo refusal reader gone", requestOf(TRELLAMO_PATH, {"NOPE.DMP"}), readerGone},
    {"trellamo output closed", requestOf(TRELLAMO_PATH, {"DUMP.DMP"}), outputClosed},
    {"kovrix output closed", requestOf(KOVRIX_PATH, {"TEST"}, twelveFields()), outputClosed},
    {"kovrix input closed", requestOf(KOVRIX_PATH, {"TEST"}), inputClosed},
    {"trellamo input closed", requestOf(TRELLAMO_PATH, {}), inputClosed},
};

class SameEnd : public ::testing::TestWithParam<SurroundingsCase> {};

TEST_P(SameEnd, AsSound) {
    const SurroundingsCase& c = GetParam();
    const Outcome sound = runIn(c.request);
    RunRequest spoilt = c.request;
    c.spoil(spoilt);
    const Outcome run = runIn(spoilt);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.signal, 0);
    EXPECT_EQ(run.result.exitStatus, sound.result.exitStatus);
    EXPECT_EQ(run.result.err, sound.result.err);
    EXPECT_TRUE(run.files == sound.files) << "the files differ from those of a sound run";
}

INSTANTIATE_TEST_SUITE_P(Spoilt, SameEnd, ::testing::ValuesIn(SAME_END_CASES),
                         testsupport::NameFromTitle());

// A run of each program that saves a file, with the module name of its reports.
struct SavingRun {
    RunRequest request;
    std::string module;
};
std::vector<SavingRun> savingRuns() {
    return {{requestOf(TRELLAMO_PATH, {"DUMP.DMP"}), "TRELLAMO"},
            {requestOf(KOVRIX_PATH, {"TEST"}, twelveFields()), "KOVRIX  "}};
}

// A closed standard error loses the report, nothing else.
TEST(Surroundings, RefusalWithErrorClosedEndsAsFailure) {
    RunRequest request = requestOf(TRELLAMO_PATH, {"NOPE.DMP"});
    errorClosed(request);
    const Outcome run = runIn(request);
    EXPECT_EQ(run.result.exitStatus, 1);
    ScratchDirectory untouched;
    placeFiles(untouched.path);
    EXPECT_TRUE(run.files == directoryContents(untouched.path));
}

// The work is saved; the lost copy of the screen is then reported.
TEST(Surroundings, FullOutputDeviceSavesThenReports) {
    for (const auto& [request, module] : savingRuns()) {
        const Outcome sound = runIn(request);
        RunRequest full = request;
        full.outputFile = "/dev/full";
        const Outcome run = runIn(full);
        EXPECT_EQ(run.result.exitStatus, 1) << module;
        EXPECT_TRUE(isReport(run.result.err, "Device I/O error", module));
        EXPECT_TRUE(run.files == sound.files) << module << ": the work was not saved";
    }
}

// A save beyond the file size limit is a full disk: the old file stays, no temporary file.
TEST(Surroundings, FileSizeLimitIsDiskFull) {
    for (const auto& [request, module] : savingRuns()) {
        RunRequest limited = request;
        limited.fileSizeLimit = 1024;
        const Outcome run = runIn(limited);
        EXPECT_EQ(run.result.signal, 0) << module;
        EXPECT_EQ(run.result.exitStatus, 1) << module;
        EXPECT_TRUE(isReport(run.result.err, "Disk full", module));
        ScratchDirectory untouched;
        placeFiles(untouched.path);
        EXPECT_TRUE(run.files == directoryContents(untouched.path)) << module;
    }
}

// strace makes the second fsync, the directory's after the rename, fail with EIO: the new
// file is in place, but its durability is unknown, and the run says so.
TEST(Surroundings, FailedDirectorySyncIsDeviceError) {
    const std::string strace = "/usr/bin/strace";
    if (!fs::exists(strace)) GTEST_SKIP() << "strace is not installed";
    if (testsupport::runProgram(requestOf(strace, {"-qq", "-o", "/dev/null", "/bin/true"}))
            .exitStatus != 0) {
        GTEST_SKIP() << "strace may not trace here";
    }
    for (const auto& [request, module] : savingRuns()) {
        const Outcome sound = runIn(request);
        RunRequest injected = request;
        injected.program = strace;
        // The leak check of a sanitizer build cannot run traced.
        injected.arguments = {"-qq",
                              "-o",
                              "/dev/null",
                              "-E",
                              "ASAN_OPTIONS=detect_leaks=0",
                              "-e",
                              "trace=fsync",
                              "-e",
                              "inject=fsync:error=EIO:when=2"};
        injected.arguments.push_back(request.program);
        injected.arguments.insert(injected.arguments.end(), request.arguments.begin(),
                                  request.arguments.end());
        const Outcome run = runIn(injected);
        EXPECT_EQ(run.result.exitStatus, 1) << module;
        EXPECT_TRUE(isReport(run.result.err, "Device I/O error", module));
        EXPECT_TRUE(run.files == sound.files) << module << ": the new file is not in place";
    }
}

// Each aborted field sounds a tone of 0.11 s on a terminal; through a pipe 300 of them
// (33 s of tones) end well within the time allowed.
TEST(Surroundings, TonesTakeNoTimeWithoutTerminal) {
    const std::string abort = testsupport::ALT_F + testsupport::ESC + "x";
    RunRequest request =
        requestOf(KOVRIX_PATH, {"TEST"}, testsupport::repeated(abort, 300) + "\x1b");
    request.timeout = std::chrono::seconds(20);
    const Outcome run = runIn(request);
    EXPECT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitStatus, 0);
}

}  // namespace
