/*
 * Ends a child process by SIGTERM, SIGHUP and SIGINT in turn while replaceFile is writing, and
 * checks in the parent that the old file is whole and alone in its directory. The size limit sets
 * the moment: the write that crosses it raises SIGXFSZ, whose handler reports the temporary file
 * and raises the ending signal.
 */
#include "console/file_replace.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "console/terminal_mode.h"
#include "tests/support/scratch_directory.h"

namespace console {
namespace {

namespace fs = std::filesystem;

// Globals, since a signal handler is passed nothing but the signal number; the test sets both
// before the child starts.
std::string directoryPath;
int endingSignal = 0;

// Runs inside the write that crosses the file size limit, so the ending signal comes while
// the new content is half-written: says whether the temporary file is there, then raises it.
extern "C" void onFileTooLarge(int) {
    DIR* listing = ::opendir(directoryPath.c_str());
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
        const std::string name = entry->d_name;
        // The length test leaves out "." and "..".
        if (name.size() > 2 && name[0] == '.') {
            constexpr char MARK[] = "temporary file present\n";
            const ssize_t ignored = ::write(STDERR_FILENO, MARK, sizeof MARK - 1);
            (void)ignored;
        }
    }
    if (listing) ::closedir(listing);
    std::raise(endingSignal);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> entriesOf(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Replaces the file with content larger than the file size limit allows.
void replaceBeyondTheSizeLimit(const fs::path& target) {
    handleEndingSignals("");
    // Without a handler SIGXFSZ would end the process by its default action, before any ending
    // signal is raised.
    std::signal(SIGXFSZ, onFileTooLarge);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    replaceFile(target.string(), std::string(100000, 'n'));
}

TEST(FileReplaceDeathTest, SignalMidWriteKeepsOldNoTemporary) {
    const testsupport::ScratchDirectory scratch;
    directoryPath = scratch.path.string();
    const fs::path target = fs::path(directoryPath) / "MENU.DEF";
    const std::string old(450, 'Z');
    std::ofstream(target, std::ios::binary) << old;

    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        endingSignal = signal;
        // abort is reached only if replaceFile returns, and then the exit code, 143 for SIGTERM,
        // does not match.
        EXPECT_EXIT(
            {
                replaceBeyondTheSizeLimit(target);
                std::abort();
            },
            ::testing::ExitedWithCode(128 + signal), "temporary file present");
        EXPECT_EQ(entriesOf(directoryPath), std::set<std::string>{"MENU.DEF"}) << signal;
        EXPECT_EQ(readAll(target), old) << signal;
    }
}

}  // namespace
}  // namespace console
