// The README's example of piped keys, pasted into a POSIX shell that is not bash: it must
// make the .DEF whose dump the README shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process_run.h"

namespace {

namespace fs = std::filesystem;

// The code blocks of a Markdown text that open with fence ("```sh" or "```"), in order.
std::vector<std::string> codeBlocks(const std::string& text, const std::string& fence) {
    std::vector<std::string> blocks;
    std::istringstream lines(text);
    std::string line;
    std::string* block = nullptr;
    bool inOther = false;
    while (std::getline(lines, line)) {
        if (block == nullptr && !inOther && line.rfind("```", 0) == 0) {
            if (line == fence) {
                block = &blocks.emplace_back();
            } else {
                inOther = true;
            }
        } else if (line == "```") {
            block = nullptr;
            inOther = false;
        } else if (block != nullptr) {
            *block += line + "\n";
        }
    }
    return blocks;
}

TEST(ReadmeExample, PipedKeysMakeTheDumpShownInSh) {
    const auto readme = testsupport::readFileBytes(fs::path(SOURCE_DIR) / "README.md");
    ASSERT_TRUE(readme.has_value());
    std::string command;
    for (const std::string& block : codeBlocks(*readme, "```sh")) {
        if (block.find("./kovrix FORM") != std::string::npos &&
            block.find("xxd FORM.DEF") != std::string::npos) {
            command = block;
        }
    }
    std::string dump;
    for (const std::string& block : codeBlocks(*readme, "```")) {
        if (block.rfind("00000000: ", 0) == 0) dump = block;
    }
    ASSERT_NE(command, "") << "the README's example of piped keys";
    ASSERT_NE(dump, "") << "the README's dump of the .DEF";

    // The repository root as the example expects it: build/ with both programs and the dump.
    testsupport::ScratchDirectory scratch;
    fs::create_directory(scratch.path / "build");
    fs::create_symlink(KOVRIX_PATH, scratch.path / "build/kovrix");
    fs::create_symlink(TRELLAMO_PATH, scratch.path / "build/trellamo");
    fs::copy_file(fs::path(BINARY_DIR) / "FORM.DMP", scratch.path / "build/FORM.DMP");
    const testsupport::RunResult result =
        testsupport::runProgram({"/bin/sh", {"-c", command}, "", scratch.path});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, dump);
}

}  // namespace
