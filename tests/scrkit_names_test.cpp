// scrkit's names as a process sees them: forms in directories whose names DOS refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PrintTo;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;

// Name is filled in and the record submitted: a run that takes its -o writes to it.
const std::string ANN_KEYS("\t\t\t\tAnn\0D", 10);

// The example form copied into directory under root.
void copyExampleForm(const fs::path& root, const std::string& directory) {
    fs::create_directories(root / directory);
    for (const char* name : {"FORM.SCR", "FORM.DEF"}) {
        fs::copy_file(fs::path(EXAMPLE_FORM_DIR) / name, root / directory / name);
    }
}

RunResult scrkit(const fs::path& directory, const std::vector<std::string>& arguments,
                 const std::string& keys = ANN_KEYS) {
    return testsupport::runProgram({SCRKIT_PATH, arguments, keys, directory});
}

struct DirectoryCase {
    const char* title;
    std::string directory;
};

class ScrkitDirNames : public ::testing::TestWithParam<DirectoryCase> {};

// Every command takes the form in the directory as it takes the same form in Plain.
TEST_P(ScrkitDirNames, EveryCommand) {
    ScratchDirectory scratch;
    const std::string& directory = GetParam().directory;
    copyExampleForm(scratch.path, directory);
    copyExampleForm(scratch.path, "Plain");
    struct Command {
        std::vector<std::string> arguments;  // "@" stands for the directory
        std::string written;                 // the file the command writes in it, if any
    };
    const Command commands[] = {
        {{"show", "@/FORM"}, ""},
        {{"fields", "--json", "@\\form.scr"}, ""},
        {{"check", "@/FORM"}, ""},
        {{"export", "@/FORM", "@/form.txt"}, "form.txt"},
        {{"fill", "-o", "@/records.jsonl", "@/FORM"}, "records.jsonl"},
        {{"fill", "--csv", "-o@/records.csv", "@/Form.Def"}, "records.csv"},
    };
    for (const Command& command : commands) {
        const auto in = [&command](const std::string& name) {
            std::vector<std::string> arguments;
            for (std::string argument : command.arguments) {
                if (const std::size_t at = argument.find('@'); at != std::string::npos) {
                    argument.replace(at, 1, name);
                }
                arguments.push_back(argument);
            }
            return arguments;
        };
        SCOPED_TRACE(command.arguments[0] + " " + command.arguments.back());
        const RunResult expected = scrkit(scratch.path, in("Plain"));
        ASSERT_EQ(expected.exitStatus, 0) << expected.err;
        const RunResult result = scrkit(scratch.path, in(directory));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        if (command.arguments[0] == "check") {
            EXPECT_EQ(result.out, directory + "/FORM: 20 fields, no problems\n");
        } else {
            EXPECT_EQ(result.out, expected.out);
        }
        if (!command.written.empty()) {
            const auto written = readFileBytes(scratch.path / directory / command.written);
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(*written, readFileBytes(scratch.path / "Plain" / command.written));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrkitDirNames,
                         ::testing::Values(DirectoryCase{"UTF-8", "M\xC3\xBCller"},
                                           DirectoryCase{"plus and semicolon", "a+b;c"},
                                           DirectoryCase{"drive letter, blank", "C: forms"},
                                           DirectoryCase{"UTF-8 within", "x/\xC3\xA9t\xC3\xA9"}),
                         testsupport::NameFromTitle());

// Case is folded for ASCII letters only: "MÜLLER" does not find "Müller".
TEST(ScrkitDirNamesFold, AsciiLettersOnly) {
    ScratchDirectory scratch;
    copyExampleForm(scratch.path, "M\xC3\xBCller");
    const RunResult folded = scrkit(scratch.path, {"check", "m\xC3\xBCLLER/form"});
    EXPECT_EQ(folded.exitStatus, 0) << folded.err;
    const RunResult unfolded = scrkit(scratch.path, {"check", "M\xC3\x9CLLER/FORM"});
    EXPECT_EQ(unfolded.exitStatus, 1);
    EXPECT_EQ(unfolded.err, "scrkit: M\xC3\x9CLLER/FORM.SCR: Path not found\n");
}

}  // namespace
