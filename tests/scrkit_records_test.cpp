// scrkit records: the records of a database, a JSON Lines and a CSV file printed, found and
// counted, each checked against what the sqlite3 program reads of the same table.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::ScratchDirectory;

// The fixture skips its tests when nothing exists at this path, so the code below runs the program
// without testing for it again.
constexpr const char* SQLITE3 = "/usr/bin/sqlite3";

// Values that text pasted into SQL would misread, and a line end and a control character.
const char* const UPDATES =
    "UPDATE FORM SET Name = 'O''Brien \"Bob\"', Notes = 'a, b' WHERE rowid = 1;"
    "UPDATE FORM SET Name = '50% off', \"Limit\" = '20' WHERE rowid = 2;"
    "UPDATE FORM SET Name = 'a_b', Street = 'line 1' || char(10) || 'line 2' WHERE rowid = 3;"
    "UPDATE FORM SET Name = 'axb', \"Limit\" = '500.5', City = '' WHERE rowid = 4;"
    "UPDATE FORM SET Name = 'MÜLLER', City = 'Köln' || char(27) || '[2J' WHERE rowid = 5;";

// gtest builds one fixture object per test, so each test has a scratch directory of its own.
// Programs run with that directory as their working directory, which is why files are named
// without a path.
struct ScrkitRecordsTest : ::testing::Test {
    ScratchDirectory scratch;

    void SetUp() override {
        // A skip in SetUp keeps the test body from running and does not count as a failure.
        if (!fs::exists(SQLITE3)) GTEST_SKIP() << "no sqlite3 program";
        // The operand FORM stands for these two files together. They are copied so that whatever a
        // test does stays in the scratch directory.
        for (const char* file : {"FORM.SCR", "FORM.DEF"}) {
            fs::copy_file(fs::path(EXAMPLE_FORM_DIR) / file, scratch.path / file);
        }
    }

    RunResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input = "") {
        return testsupport::runProgram({program, arguments, input, scratch.path});
    }

    // Five records keyed into the file by fill, the names given.
    void keyIn(const std::string& file) {
        std::string keys;
        // Each round moves on four fields, types a name and sends two closing bytes. The closing
        // string is built with its length, 2, since its first byte is zero: taken as a C string it
        // would be empty. The escape \0 ends before D, which is no octal digit, so the second byte
        // is the letter D.
        for (int i = 1; i <= 5; ++i)
            keys += "\t\t\t\tName" + std::to_string(i) + std::string("\0D", 2);
        // The keys of the five records are sent as one input, with a single \x1b after the last
        // record rather than one after each.
        const RunResult result =
            run(SCRKIT_PATH, {"fill", "--repeat", "-o", file, "FORM"}, keys + "\x1b");
        // A failed ASSERT returns from this function only; the test that called it goes on with
        // the failure recorded.
        ASSERT_EQ(result.exitStatus, 0) << result.err;
    }

    // The database of five records with the values above.
    void makeDatabase() {
        keyIn("club.db");
        // The statements of UPDATES find their rows by rowid, so they need the records of keyIn to
        // be rows 1 to 5. Row 4 has to keep the name axb: it would match a search for a_b if the
        // underscore were read as a LIKE wildcard.
        const RunResult updated = run(SQLITE3, {"club.db", UPDATES});
        ASSERT_EQ(updated.exitStatus, 0) << updated.err;
    }

    // What sqlite3 reads of a query, as JSON (an empty array for no rows).
    nlohmann::ordered_json sqliteJson(const std::string& database, const std::string& sql) {
        const RunResult result = run(SQLITE3, {"-json", database, sql});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        // In this mode sqlite3 prints nothing when no row is found, and parsing an empty text
        // would throw, so the empty array is made here.
        if (result.out.empty()) return nlohmann::ordered_json::array();
        // ordered_json keeps the members in the order read and compares them in that order, so
        // comparisons with this value also check the order of the columns.
        return nlohmann::ordered_json::parse(result.out);
    }

    // The JSON Lines scrkit records prints, as one array.
    nlohmann::ordered_json recordsJson(std::vector<std::string> arguments) {
        // The list is a copy, so the caller's own arguments stay without the word records and can
        // be used again.
        arguments.insert(arguments.begin(), "records");
        const RunResult result = run(SCRKIT_PATH, arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.err, "");
        nlohmann::ordered_json all = nlohmann::ordered_json::array();
        std::size_t start = 0;
        // Each round parses up to the next line feed and starts again after it. For "{}\n{}\n" the
        // starts are 0 and 3, and the next, 6, equals the size and ends the loop. A line feed
        // inside a value, as in Street of row 3, has to be printed escaped, or the record would be
        // cut in two and fail to parse.
        while (start < result.out.size()) {
            const std::size_t end = result.out.find('\n', start);
            all.push_back(nlohmann::ordered_json::parse(result.out.substr(start, end - start)));
            start = end + 1;
        }
        return all;
    }
};

TEST_F(ScrkitRecordsTest, JsonLinesAreWhatSqlite3Reads) {
    makeDatabase();
    const auto expected = sqliteJson("club.db", "SELECT * FROM FORM ORDER BY rowid");
    // The size is checked first, since two empty arrays would be equal as well.
    ASSERT_EQ(expected.size(), 5U);
    EXPECT_EQ(recordsJson({"FORM", "club.db"}), expected);
    EXPECT_EQ(recordsJson({"--json", "FORM", "club.db"}), expected);
}

// The CSV, imported by sqlite3 into a table of its own, is the table printed.
TEST_F(ScrkitRecordsTest, CsvImportedBySqlite3IsTheTable) {
    makeDatabase();
    const RunResult csv = run(SCRKIT_PATH, {"records", "--csv", "FORM", "club.db"});
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    testsupport::writeFileBytes(scratch.path / "out.csv", csv.out);
    // The target table does not exist yet, so .import creates it with the first CSV row as its
    // column names. The header therefore has to carry the names of the FORM table, or the two
    // arrays would differ in their keys.
    const RunResult imported = run(SQLITE3, {"imported.db", ".import --csv out.csv T"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_EQ(sqliteJson("imported.db", "SELECT * FROM T"),
              sqliteJson("club.db", "SELECT * FROM FORM ORDER BY rowid"));
}

// Each --find finds, and --count counts, what the same condition in SQL finds.
TEST_F(ScrkitRecordsTest, FindsWhatTheSameSqlFinds) {
    makeDatabase();
    // Each where goes into the query as it stands, so 0 selects no row and 1 selects all. The
    // pairs spell out the rules of a criterion: =~ looks for a part of the value, ignoring case
    // and taking % and _ literally, a comma separates alternatives, two dots make a numeric range,
    // and several finds must all hold. A limit from 100 together with a name containing x leaves
    // row 4 alone, with 500.5 and axb.
    const struct {
        std::vector<std::string> finds;
        std::string where;
    } cases[] = {
        {{"Name=~o'b"}, "Name LIKE '%o''b%'"},
        {{"Name=~50%"}, "Name LIKE '%50\\%%' ESCAPE '\\'"},
        {{"name=~A_B"}, "Name = 'a_b'"},
        {{"Name=~mül"}, "Name = 'MÜLLER'"},
        {{"Name=O'Brien \"Bob\",axb"}, "Name IN ('O''Brien \"Bob\"', 'axb')"},
        {{"Limit=..100"}, "CAST(\"Limit\" AS REAL) <= 100"},
        {{"limit=100..", "Name=~x"}, "CAST(\"Limit\" AS REAL) >= 100 AND Name LIKE '%x%'"},
        {{"id=2..3"}, "rowid BETWEEN 2 AND 3"},
        {{"City=="}, "City = ''"},
        {{"Name='; DROP TABLE FORM; --"}, "0"},
        {{}, "1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.where);
        std::vector<std::string> arguments;
        // Joined by an equals sign, option and criterion are one argument, whatever characters the
        // criterion holds.
        for (const std::string& find : test.finds) arguments.push_back("--find=" + find);
        arguments.insert(arguments.end(), {"FORM", "club.db"});
        const auto expected =
            sqliteJson("club.db", "SELECT * FROM FORM WHERE " + test.where + " ORDER BY rowid");
        EXPECT_EQ(recordsJson(arguments), expected);
        // recordsJson put the word records in front of its own copy, so here it is added for the
        // first time.
        arguments.insert(arguments.begin(), {"records", "--count"});
        EXPECT_EQ(run(SCRKIT_PATH, arguments).out, std::to_string(expected.size()) + "\n");
    }
    // One criterion above contains a DROP TABLE statement; five rows here show that it was
    // compared as text and not run.
    EXPECT_EQ(sqliteJson("club.db", "SELECT count(*) AS n FROM FORM")[0]["n"], 5);
}

// A JSON Lines or CSV file written by fill is printed back byte for byte, and found in.
TEST_F(ScrkitRecordsTest, FilesOfLinesComeBackAsWritten) {
    for (const std::string file : {"club.jsonl", "club.csv"}) {
        SCOPED_TRACE(file);
        keyIn(file);
        const auto written = testsupport::readFileBytes(scratch.path / file);
        ASSERT_TRUE(written);
        const std::string shape = file.ends_with(".csv") ? "--csv" : "--json";
        // The bytes fill wrote are the expected output, so quoting and line ends have to agree and
        // not only the values.
        EXPECT_EQ(run(SCRKIT_PATH, {"records", shape, "FORM", file}).out, *written);
        // An exact criterion heeds case: Name2 matches the second record, while name3 matches none
        // because the third holds Name3, so the count is 1.
        const RunResult found =
            run(SCRKIT_PATH, {"records", "--count", "--find", "Name=Name2,name3", "FORM", file});
        EXPECT_EQ(found.out, "1\n");
        // For a file, id is the number of the record in it, and 4.. takes the fourth and the
        // fifth.
        EXPECT_EQ(run(SCRKIT_PATH, {"records", "--count", "--find", "id=4..", "FORM", file}).out,
                  "2\n");
    }
}

TEST_F(ScrkitRecordsTest, ChangesAreWhatSqlite3Reads) {
    makeDatabase();
    // The database has no FORM_changes table yet, and that gives empty output.
    EXPECT_EQ(run(SCRKIT_PATH, {"records", "--changes", "FORM", "club.db"}).out, "");
    const RunResult made = run(
        SQLITE3, {"club.db",
                  "CREATE TABLE FORM_changes (id INTEGER NOT NULL, time TEXT NOT NULL, kind TEXT "
                  "NOT NULL, old_values TEXT NOT NULL); INSERT INTO FORM_changes VALUES (2, "
                  "'2027-01-02T17:00:00.000Z', 'change', '{\"Name\":\"Bob\"}'), (4, "
                  "'2027-01-02T17:01:00.000Z', 'delete', '{\"Name\":\"a,\\\"b\\\"\"}')"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    auto expected = sqliteJson("club.db", "SELECT * FROM FORM_changes ORDER BY rowid");
    // The column old_values holds JSON as text, which sqlite3 prints as a string. The records
    // command prints it as a nested object, so the text is parsed here before the two are
    // compared.
    for (auto& change : expected) {
        change["old_values"] =
            nlohmann::ordered_json::parse(change["old_values"].get<std::string>());
    }
    EXPECT_EQ(recordsJson({"--changes", "FORM", "club.db"}), expected);
}

// On a terminal: a table headed by id and the labels, with no value able to steer it.
TEST_F(ScrkitRecordsTest, ATableOnATerminal) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    makeDatabase();
    testsupport::TerminalSession session;
    // Row 5 is the one whose City contains an escape byte followed by [2J, which a terminal would
    // take as an order to clear the screen.
    testsupport::startSession(
        session, {SCRKIT_PATH, {"records", "--find", "id=5", "FORM", "club.db"}, scratch.path});
    EXPECT_EQ(testsupport::waitForExit(session), 0);
    EXPECT_NE(session.output.find("id  Customer number  Since"), std::string::npos)
        << session.output;
    // The id is set to the right under its two-letter heading, hence the blank before the 5.
    EXPECT_NE(session.output.find(" 5  12345"), std::string::npos) << session.output;
    EXPECT_NE(session.output.find("Köln?[2J"), std::string::npos) << session.output;
    // The question mark found above replaces the escape byte of the value; this search makes sure
    // that no such byte is anywhere else in the output either.
    EXPECT_EQ(session.output.find('\x1b'), std::string::npos) << session.output;
}

TEST_F(ScrkitRecordsTest, ExitStatusesAndWords) {
    makeDatabase();
    // Status 1 stands for a file, form or table that is not found, status 2 for arguments that
    // cannot be used. The last text ends in a line feed, so nothing may follow it on its line.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string firstLine;
    } cases[] = {
        {{"FORM", "missing.db"}, 1, "scrkit: missing.db: No such file or directory"},
        {{"FORM", "missing.jsonl"}, 1, "scrkit: missing.jsonl: No such file or directory"},
        {{"--table", "OTHER", "FORM", "club.db"}, 1, "scrkit: club.db: no such table: OTHER"},
        {{"NOFORM", "club.db"}, 1, "scrkit: NOFORM.SCR: File not found"},
        {{"--find", "Nam=1", "FORM", "club.db"}, 2, "scrkit: --find: the form has no field 'Nam';"},
        {{"--find", "Name", "FORM", "club.db"},
         2,
         "scrkit: --find takes FIELD=CRITERION, not 'Name'"},
        {{"--find", "Limit=1..x", "FORM", "club.db"},
         2,
         "scrkit: --find Limit: \"1..x\": the ends of a range are numbers"},
        {{"--csv", "--json", "FORM", "club.db"}, 2, "scrkit: --csv and --json exclude each other"},
        {{"--changes", "FORM", "club.jsonl"},
         2,
         "scrkit: --changes is for a database, which keeps them"},
        {{"FORM"}, 2, "scrkit: missing operand\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments.back());
        std::vector<std::string> arguments = test.arguments;
        arguments.insert(arguments.begin(), "records");
        const RunResult result = run(SCRKIT_PATH, arguments);
        EXPECT_EQ(result.exitStatus, test.status);
        EXPECT_EQ(result.out, "");
        // Only the start of the error text is compared, over the length of firstLine; what comes
        // after it is left open.
        EXPECT_EQ(result.err.substr(0, test.firstLine.size()), test.firstLine) << result.err;
    }
}

}  // namespace
