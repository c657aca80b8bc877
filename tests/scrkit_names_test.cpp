// scrkit's names as a process sees them: forms in directories whose names DOS refuses, and
// outputs that would be the form's own files, refused with the files left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using testsupport::directoryContents;
using testsupport::PrintTo;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;

// Name is filled in and the record submitted: a run that takes its -o writes to it.
const std::string ANN_KEYS("\t\t\t\tAnn\0D", 10);

// The example form copied into directory under root.
void copyExampleForm(const fs::path& root, const std::string& directory) {
    // Nested names such as "x/\xC3\xA9t\xC3\xA9" get their parents made too. copy_file throws if
    // the target exists, so copy the form into a given directory only once per scratch root.
    fs::create_directories(root / directory);
    for (const char* name : {"FORM.SCR", "FORM.DEF"}) {
        fs::copy_file(fs::path(EXAMPLE_FORM_DIR) / name, root / directory / name);
    }
}

// Paths in arguments are relative to directory, which lets the tests expect messages and output
// that hold the short names as given and not the scratch path.
RunResult scrkit(const fs::path& directory, const std::vector<std::string>& arguments,
                 const std::string& keys = ANN_KEYS) {
    return testsupport::runProgram({SCRKIT_PATH, arguments, keys, directory});
}

// One run that has to be refused, with the two parts of the expected message that vary.
struct OwnFileCase {
    const char* title;
    std::vector<std::string> arguments;
    std::string output;  // the name of the refused file, as given
    std::string which;   // "image" or "field"
};

class ScrkitOwnFiles : public ::testing::TestWithParam<OwnFileCase> {};

// Builds a form with several other names for its files, runs scrkit once and expects exit status
// 2, nothing on standard output, one message and an unchanged tree.
TEST_P(ScrkitOwnFiles, Refused) {
    ScratchDirectory scratch;
    copyExampleForm(scratch.path, "build/example");
    const fs::path forms = scratch.path / "build/example";
    // No NEW.DEF is made beside it. The case that writes to new.def must therefore be refused by
    // name alone, since there is no file on disk to compare with.
    fs::copy_file(forms / "FORM.SCR", forms / "NEW.SCR");  // a form without fields
    // A hard link shares the data of FORM.DEF under a name that has nothing in common with it, so
    // comparing names would not find it, and writing to the link would overwrite the fields.
    fs::create_hard_link(forms / "FORM.DEF", forms / "records.jsonl");
    fs::create_hard_link(forms / "FORM.DEF", forms / "fields.bin");
    // The target of a symbolic link is resolved from the link's own directory, so plain "FORM.SCR"
    // is right here and a path from the scratch root would dangle.
    fs::create_symlink("FORM.SCR", forms / "screen.txt");
    // Taken after the links are made and before the run, so that only what scrkit itself does can
    // make a difference.
    const auto before = directoryContents(scratch.path);

    const RunResult result = scrkit(scratch.path, GetParam().arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    // The message repeats the output as it was typed: "build\\example\\form.Scr" comes back with
    // its backslashes and its mixed case.
    EXPECT_EQ(result.err, "scrkit: " + GetParam().output + ": that is the form's own " +
                              GetParam().which + " file\n");
    EXPECT_EQ(directoryContents(scratch.path), before);
}

// Puts the command first and the output and form last, around the options. With {"--csv"} the
// arguments become fill --csv -o build/example/FORM.SCR build/example/FORM.
OwnFileCase fillCase(const char* title, std::string output, std::string which,
                     std::vector<std::string> options = {}, std::string form = "FORM") {
    options.insert(options.begin(), "fill");
    options.insert(options.end(), {"-o", output, "build/example/" + form});
    return {title, options, output, which};
}

// Unlike fill, export takes its output as the last plain argument, after the form, so there is no
// -o here.
OwnFileCase exportCase(const char* title, std::string output, std::string which,
                       std::vector<std::string> options = {}) {
    options.insert(options.begin(), "export");
    options.insert(options.end(), {"build/example/FORM", output});
    return {title, options, output, which};
}

// The cases reach a form's own file by exact name, other case, a leading dot, backslashes, a hard
// link or a symbolic link. The --no-fields case expects the field file to be refused even with
// that option.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrkitOwnFiles,
    ::testing::Values(
        fillCase("fill field file", "build/example/FORM.DEF", "field"),
        fillCase("fill in lower case", "build/example/form.def", "field"),
        fillCase("fill from dot", "./build/example/FORM.DEF", "field"),
        fillCase("fill hard link", "build/example/records.jsonl", "field"),
        fillCase("fill csv image", "build/example/FORM.SCR", "image", {"--csv"}),
        fillCase("fill with backslashes", "build\\example\\form.Scr", "image"),
        fillCase("fill link to image", "build/example/screen.txt", "image"),
        fillCase("fill field file not made", "build/example/new.def", "field", {"--repeat"}, "NEW"),
        exportCase("export link to image", "build/example/screen.txt", "image"),
        exportCase("export hard link", "build/example/fields.bin", "field"),
        exportCase("export bare hard link", "build/example/fields.bin", "field", {"--no-fields"})),
    testsupport::NameFromTitle());

// The directory is relative to the scratch root and also becomes part of the arguments.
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
    // Plain is the reference: its output and written files are what the runs in the other
    // directory are compared with.
    copyExampleForm(scratch.path, "Plain");
    struct Command {
        std::vector<std::string> arguments;  // "@" stands for the directory
        std::string written;                 // the file the command writes in it, if any
    };
    // The forms are spelled in different ways on purpose: a backslash, lower case, an extension,
    // even the field file's name. A new entry needs "@" in each path, or both runs would use the
    // same file.
    const Command commands[] = {
        {{"show", "@/FORM"}, ""},
        {{"fields", "--json", "@\\form.scr"}, ""},
        {{"check", "@/FORM"}, ""},
        {{"export", "@/FORM", "@/form.txt"}, "form.txt"},
        {{"fill", "-o", "@/records.jsonl", "@/FORM"}, "records.jsonl"},
        {{"fill", "--csv", "-o@/records.csv", "@/Form.Def"}, "records.csv"},
    };
    for (const Command& command : commands) {
        // Works on copies, so the command stays a template for its second run. "@" is searched for
        // anywhere because it can follow an option: "-o@/records.csv" becomes
        // "-oPlain/records.csv". Only the first "@" of an argument is replaced.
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
        // Without a good reference run the comparisons below mean nothing, so a failure here ends
        // the whole test, including the commands still to come.
        ASSERT_EQ(expected.exitStatus, 0) << expected.err;
        const RunResult result = scrkit(scratch.path, in(directory));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        // The output of check holds the directory's name, so it can't equal that of Plain and is
        // spelled out, as in "a+b;c/FORM: 20 fields, no problems".
        if (command.arguments[0] == "check") {
            EXPECT_EQ(result.out, directory + "/FORM: 20 fields, no problems\n");
        } else {
            EXPECT_EQ(result.out, expected.out);
        }
        if (!command.written.empty()) {
            const auto written = readFileBytes(scratch.path / directory / command.written);
            // Has to stop the test, as the next line dereferences the value. If only the file in
            // Plain were missing, the comparison with an empty optional would fail as it should.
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
    // Only ASCII letters differ from the real name here, m for M and LLER for ller; the two bytes
    // of the umlaut are the same.
    const RunResult folded = scrkit(scratch.path, {"check", "m\xC3\xBCLLER/form"});
    EXPECT_EQ(folded.exitStatus, 0) << folded.err;
    // The capital umlaut is C3 9C and the small one C3 BC, so the second byte differs and isn't
    // folded. The status is 1 for a path not found, against 2 for a refused output.
    const RunResult unfolded = scrkit(scratch.path, {"check", "M\xC3\x9CLLER/FORM"});
    EXPECT_EQ(unfolded.exitStatus, 1);
    EXPECT_EQ(unfolded.err, "scrkit: M\xC3\x9CLLER/FORM.SCR: Path not found\n");
}

}  // namespace
