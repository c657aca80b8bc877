// --help and --version of kovrix and trellamo, and the names that only look like options.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/failure_report.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"

namespace {

using testsupport::runProgram;
using testsupport::ScratchDirectory;

struct Program {
    const char* path;
    const char* name;
    // The name as failure reports print it, filled with blanks to eight characters.
    const char* module;
};

const Program PROGRAMS[] = {{KOVRIX_PATH, "kovrix", "KOVRIX  "},
                            {TRELLAMO_PATH, "trellamo", "TRELLAMO"}};

TEST(ProgramInformation, HelpIsUsageOnStandardOutput) {
    for (const Program& program : PROGRAMS) {
        SCOPED_TRACE(program.name);
        ScratchDirectory scratch;
        // The input is empty, so a program that went on to ask for a name would fail instead of
        // ending with 0.
        const auto result = runProgram({program.path, {"--help"}, "", scratch.path});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        // rfind with position 0 can match only at the start, so this tests a prefix without
        // searching the rest of the text.
        EXPECT_EQ(result.out.rfind(std::string("Usage: ") + program.name + " [NAME]\n", 0), 0u)
            << result.out;
        EXPECT_NE(result.out.find(std::string("man ") + program.name), std::string::npos);
        EXPECT_NE(result.out.find(".SCR"), std::string::npos);
        EXPECT_TRUE(testsupport::directoryContents(scratch.path).empty());
    }
}

TEST(ProgramInformation, VersionIsNameAndVersion) {
    for (const Program& program : PROGRAMS) {
        SCOPED_TRACE(program.name);
        const auto result = runProgram({program.path, {"--version"}, "", {}});
        EXPECT_EQ(result.exitStatus, 0);
        // Compared whole, so the number here must change together with the programs' version.
        EXPECT_EQ(result.out, std::string(program.name) + " 1.1.0\n");
        EXPECT_EQ(result.err, "");
    }
}

// A full device on standard output is no success: the text did not reach anyone.
TEST(ProgramInformation, FullOutputIsFailure) {
    for (const Program& program : PROGRAMS) {
        for (const std::string request : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program.name) + " " + request);
            testsupport::RunRequest run{program.path, {request}, "", {}};
            // Writes to this Linux device fail as if the disk were full. With buffered output that
            // may show only at the flush, and the exit status must still be 1.
            run.outputFile = "/dev/full";
            const auto result = runProgram(run);
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.err.rfind(std::string(program.name) + ": standard output: ", 0), 0u)
                << result.err;
        }
    }
}

// Only the whole command line is an option: anything else is a file name, as before.
TEST(ProgramInformation, OtherArgumentsAreFileNames) {
    // Near misses: a short form, another case, a second argument, a path in front. The directory
    // is empty, so taking any of them as a name ends in "File not found".
    const std::vector<std::vector<std::string>> commandLines = {
        {"-h"}, {"helpme"}, {"--help", "x"}, {"--HELP"}, {"./--help"}, {"-v"}};
    for (const Program& program : PROGRAMS) {
        for (const auto& arguments : commandLines) {
            SCOPED_TRACE(std::string(program.name) + " " + arguments[0]);
            ScratchDirectory scratch;
            const auto result = runProgram({program.path, arguments, "", scratch.path});
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_TRUE(testsupport::isReport(result.err, "File not found", program.module));
        }
    }
}

// kovrix -h opens -H.SCR and kovrix ./--help opens --HELP.SCR.
TEST(ProgramInformation, NamesLikeOptionsOpenTheirImages) {
    for (const std::string name : {"-h", "helpme", "./--help"}) {
        SCOPED_TRACE(name);
        ScratchDirectory scratch;
        // The dot in ./ belongs to the directory part, so it does not count as an extension and
        // .SCR is still added.
        std::string file = name == "-h" ? "-H.SCR" : name == "helpme" ? "HELPME.SCR" : "--HELP.SCR";
        testsupport::writeFileBytes(scratch.path / file,
                                    testsupport::imageFile(testsupport::filledScreen('x', 0x17)));
        // Esc is the only key sent: the designer must have loaded the image by itself to reach the
        // point where that key ends it with 0.
        const auto result = runProgram({KOVRIX_PATH, {name}, "\x1b", scratch.path});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.find("Usage"), std::string::npos);
    }
}

}  // namespace
