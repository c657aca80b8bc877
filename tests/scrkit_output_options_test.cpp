// The output options that fill and serve share: one table of usage errors, one wording for
// each mistake in both commands, and nothing made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_run.h"

namespace {

using testsupport::RunResult;

// Runs scrkit as a child process with output options that contradict each other or are misplaced,
// and compares the whole of its standard error, exit status and standard output. The list from
// commands() is crossed with the rows of USAGE_CASES, so a row added there is tried with each
// command. A second test looks for the option rows in the help of the same commands.
struct UsageCase {
    const char* title;
    std::vector<std::string> options;
    // Without the "scrkit: " before it and the help hint after it, which the test adds.
    std::string message;
};

const std::string TABLE_MISPLACED =
    "--table is for a database (.db, .sqlite, .sqlite3, --format=sqlite, postgresql://, "
    "postgres:// or --format=postgresql)";

// The -o name matters in some rows: x.db alone would allow --table, so those rows show that --csv
// or --format=jsonl outweighs the ending.
const UsageCase USAGE_CASES[] = {
    {"--csv against --format",
     {"--csv", "--format=sqlite", "-o", "x.db"},
     "--csv and --format=sqlite name two formats"},
    {"--csv against jsonl",
     {"--format", "jsonl", "--csv", "-o", "x.csv"},
     "--csv and --format=jsonl name two formats"},
    {"unknown format",
     {"--format=sql", "-o", "x.db"},
     "--format takes jsonl, csv, sqlite or postgresql, not 'sql'"},
    {"--table of a file", {"--table=T", "-o", "x.jsonl"}, TABLE_MISPLACED},
    {"--table of --csv", {"--table", "T", "--csv", "-o", "x.db"}, TABLE_MISPLACED},
    {"--table of --format=jsonl",
     {"--table", "T", "--format=jsonl", "-o", "x.db"},
     TABLE_MISPLACED},
    {"--csv with a value", {"--csv=yes", "-o", "x.csv"}, "option --csv takes no value"},
};

// The commands that take the output options, each with the arguments it needs besides.
std::vector<std::vector<std::string>> commands() {
    std::vector<std::vector<std::string>> made = {{"fill"}};
    const std::filesystem::path server =
        std::filesystem::path(SCRKIT_PATH).parent_path() / "scrkit-serve";
    // serve is tried only if an executable scrkit-serve lies beside scrkit; otherwise the tests
    // cover fill alone.
    if (::access(server.c_str(), X_OK) == 0) made.push_back({"serve", "--listen", ":0"});
    return made;
}

TEST(ScrkitOutputOptions, OneWordingForEachMistakeInBoth) {
    testsupport::ScratchDirectory scratch;
    const auto before = testsupport::directoryContents(scratch.path);
    for (const std::vector<std::string>& command : commands()) {
        for (const UsageCase& c : USAGE_CASES) {
            SCOPED_TRACE(command[0] + ": " + c.title);
            std::vector<std::string> arguments = command;
            // The options go between the command's own arguments and the form, as in: serve
            // --listen :0 --format=sql -o x.db FORM.
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            arguments.push_back("FORM");
            const RunResult run =
                testsupport::runProgram({SCRKIT_PATH, arguments, "", scratch.path});
            EXPECT_EQ(run.err, "scrkit: " + c.message + "\nscrkit: try 'scrkit " + command[0] +
                                   " --help'\n");
            EXPECT_EQ(run.exitStatus, 2);
            EXPECT_EQ(run.out, "");
        }
    }
    // Compared once after all runs, which share the directory, so a difference does not tell which
    // case left a file.
    EXPECT_EQ(testsupport::directoryContents(scratch.path), before);
}

// Both helps carry the same rows, made from the table of stores.
TEST(ScrkitOutputOptions, BothHelpsCarryTheSameRows) {
    for (const std::vector<std::string>& command : commands()) {
        SCOPED_TRACE(command[0]);
        const RunResult help =
            testsupport::runProgram({SCRKIT_PATH, {command[0], "--help"}, "", {}});
        EXPECT_EQ(help.exitStatus, 0);
        // The space after --csv keeps a mention such as "--csv," from passing for the row.
        for (const char* row :
             {"--format=FORMAT", "jsonl, csv, sqlite or postgresql: the format of the", "--csv ",
              "--table=NAME", "-o FILE"}) {
            EXPECT_NE(help.out.find(row), std::string::npos) << row << "\n" << help.out;
        }
    }
}

}  // namespace
