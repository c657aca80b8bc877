/*
 * Runs the pair replacement on scratch directories and compares the whole directory, names and
 * bytes, with a snapshot or an expected map, so that a temporary file left behind shows up as an
 * extra entry. A table of starting states feeds the tests of success, of a refused second file and
 * of a second rename that fails. The death test ends a child process by a signal in the middle of
 * the second write, and the parent then looks at what is left.
 */
#include "console/file_pair_replace.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "console/failures.h"
#include "console/terminal_mode.h"
#include "tests/support/scratch_directory.h"

namespace console {
namespace {

namespace fs = std::filesystem;

// Every file of the directory by name, with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct PairCase {
    std::optional<std::string> oldFirst;   // FORM.DEF before, when there is one
    std::optional<std::string> oldSecond;  // FORM.SCR before
};

// The strings have to stay short: a constexpr string may not keep heap memory, so each must fit
// the string's internal buffer.
constexpr PairCase PAIR_CASES[] = {
    {std::nullopt, std::nullopt},
    {"old fields", std::nullopt},
    {std::nullopt, "old image"},
    {"old fields", "old image"},
};

// An absent old value creates no file; the map returned is the state a failed replacement has to
// leave behind.
std::map<std::string, std::string> before(const fs::path& directory, const PairCase& pair) {
    if (pair.oldFirst) writeFile(directory / "FORM.DEF", *pair.oldFirst);
    if (pair.oldSecond) writeFile(directory / "FORM.SCR", *pair.oldSecond);
    return filesOf(directory);
}

FileReplacement fields(const fs::path& directory) {
    return {(directory / "FORM.DEF").string(), "new fields", FileUse::Record};
}

FileReplacement image(const fs::path& directory) {
    return {(directory / "FORM.SCR").string(), "new image", FileUse::Write};
}

TEST(FilePairReplace, BothReplacedNoTemporaryLeft) {
    for (const PairCase& pair : PAIR_CASES) {
        const testsupport::ScratchDirectory scratch;
        before(scratch.path, pair);
        const PairReplace result = replaceFilePair(fields(scratch.path), image(scratch.path));
        EXPECT_EQ(result.failure, 0);
        EXPECT_EQ(result.outcome, PairOutcome::Replaced);
        const std::map<std::string, std::string> expected = {{"FORM.DEF", "new fields"},
                                                             {"FORM.SCR", "new image"}};
        EXPECT_EQ(filesOf(scratch.path), expected);
    }
}

// The second file's rename fails after both are staged (a directory took its place): the
// first gets its old bytes back, or goes when it was new.
TEST(FilePairReplace, SecondRenameFailingPutsTheFirstBack) {
    for (const PairCase& pair : PAIR_CASES) {
        if (pair.oldSecond) continue;  // the directory is to stand where the image would go
        const testsupport::ScratchDirectory scratch;
        const auto old = before(scratch.path, pair);
        StagedPair staged;
        ASSERT_EQ(stageFilePair(fields(scratch.path), image(scratch.path), staged).failure, 0);
        // Made only after staging, which refuses a target that is not a regular file, so the
        // failure would otherwise come before any rename. A file cannot be renamed over a
        // directory.
        fs::create_directories(scratch.path / "FORM.SCR" / "in the way");

        const PairReplace result = putFilePairInPlace(staged);
        EXPECT_EQ(result.failure, PATH_FILE_ACCESS_ERROR);
        EXPECT_EQ(result.failedFile, 2);
        EXPECT_EQ(result.outcome, PairOutcome::Unchanged);
        // The obstacle is not in the snapshot, so it goes before the comparison.
        fs::remove_all(scratch.path / "FORM.SCR");
        EXPECT_EQ(filesOf(scratch.path), old) << pair.oldFirst.value_or("no old fields");
    }
}

TEST(FilePairReplace, RefusedSecondLeavesBothAsTheyWere) {
    for (const PairCase& pair : PAIR_CASES) {
        const testsupport::ScratchDirectory scratch;
        const auto old = before(scratch.path, pair);
        FileReplacement second = image(scratch.path);
        // stageFile takes a target that does not exist for a new file, so the missing directory is
        // noticed only when the temporary file is to be created there.
        second.path = (scratch.path / "missing" / "FORM.SCR").string();
        const PairReplace result = replaceFilePair(fields(scratch.path), second);
        EXPECT_EQ(result.failure, PATH_NOT_FOUND);
        EXPECT_EQ(result.failedFile, 2);
        EXPECT_EQ(result.outcome, PairOutcome::Unchanged);
        EXPECT_EQ(filesOf(scratch.path), old);
    }
}

std::string directoryPath;

// Runs inside the write of the second file that crosses the file size limit: counts the
// temporary files there (the first file's and the second's), then ends the program.
extern "C" void onSecondFileTooLarge(int) {
    int temporaries = 0;
    DIR* listing = ::opendir(directoryPath.c_str());
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
        // Names such as .FORM.DEF.XXXXXX count; "." and ".." do not.
        temporaries +=
            entry->d_name[0] == '.' && entry->d_name[1] != '\0' && entry->d_name[1] != '.';
    }
    if (listing) ::closedir(listing);
    // EXPECT_EXIT looks for this mark, so a signal arriving with any other number of temporary
    // files fails the test.
    if (temporaries == 2) {
        constexpr char MARK[] = "two temporary files\n";
        const ssize_t ignored = ::write(STDERR_FILENO, MARK, sizeof MARK - 1);
        (void)ignored;
    }
    std::raise(SIGTERM);
}

// Replaces the pair with a second file larger than the file size limit allows.
void replaceWithSecondBeyondTheSizeLimit(const fs::path& directory) {
    handleEndingSignals("");
    std::signal(SIGXFSZ, onSecondFileTooLarge);
    // The 10 bytes of the first file pass, while the 100000 of the second cross 4096 and raise
    // SIGXFSZ.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    FileReplacement second = image(directory);
    const std::string large(100000, 'n');
    // content is only a view, so large has to live until replaceFilePair returns.
    second.content = large;
    replaceFilePair(fields(directory), second);
}

TEST(FilePairReplaceDeathTest, EndingSignalRemovesBoth) {
    const testsupport::ScratchDirectory scratch;
    directoryPath = scratch.path.string();
    const auto old = before(scratch.path, {"old fields", "old image"});
    // Handlers and size limit are set in the child process only. Coming back from the replacement
    // would reach abort, which is no exit with 128 + 15 = 143, so the test would fail.
    EXPECT_EXIT(
        {
            replaceWithSecondBeyondTheSizeLimit(scratch.path);
            std::abort();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "two temporary files");
    EXPECT_EQ(filesOf(scratch.path), old);
}

}  // namespace
}  // namespace console
