#include "kit/records/record_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/popup_box.h"
#include "tests/support/process_run.h"
#include "tests/support/sqlite_rows.h"

namespace kit {
namespace {

using testsupport::readFileBytes;
using testsupport::ScratchDirectory;

forms::Form formWithLabels(const std::vector<std::string>& labels) {
    forms::Form form;
    for (const std::string& label : labels) {
        forms::Field field;
        field.label = label;
        form.fields.push_back(field);
    }
    return form;
}

struct CsvCase {
    const char* title;
    std::vector<std::string> labels;
    std::vector<std::string> texts;
    std::string line;
};

// Every record is one CSV record to a reader: a line with nothing on it would be none.
const CsvCase CSV_CASES[] = {
    {"one field, empty", {"Name"}, {""}, "\"\"\r\n"},
    {"one field, filled", {"Name"}, {"Ann"}, "Ann\r\n"},
    {"two fields, empty", {"Name", "City"}, {"", ""}, ",\r\n"},
    {"a comma quoted", {"Name", "City"}, {"Bob, Jr", ""}, "\"Bob, Jr\",\r\n"},
};

TEST(RecordOutputTest, WritesEachCsvRecordAsOneRecord) {
    for (const CsvCase& c : CSV_CASES) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(recordLine(formWithLabels(c.labels), c.texts, true), c.line);
    }
}

TEST(RecordOutputTest, KeepsTheCsvHeaderOnceForStandardOutput) {
    const forms::Form form = formWithLabels({"Name"});
    RecordOutput output;
    output.format = RecordFormat::Csv;
    EXPECT_EQ(putRecord(output, form, {"Ann  "}), "");
    EXPECT_EQ(putRecord(output, form, {""}), "");
    EXPECT_EQ(output.kept, "Name\r\nAnn\r\n\"\"\r\n");
    EXPECT_EQ(output.written, 2);
}

forms::Form twoFields() {
    forms::Form form;
    form.fields.resize(2);
    form.fields[0].label = "Name";
    form.fields[1].label = "City";
    return form;
}

TEST(RecordOutputTest, WritesABatchWholeWithOneCsvHeader) {
    ScratchDirectory scratch;
    RecordOutput output;
    output.format = RecordFormat::Csv;
    output.toFile = true;
    output.path = (scratch.path / "out.csv").string();
    ASSERT_EQ(openRecordFile(output.path, output.file), 0);
    const forms::Form form = twoFields();

    const std::vector<std::vector<std::string>> batch = {{"Ann  ", "Paris"}, {"Bob", ""}};
    EXPECT_EQ(putRecords(output, form, batch), "");
    EXPECT_EQ(putRecord(output, form, {"Cy", "Rome"}), "");
    closeRecordFile(output.file);
    EXPECT_EQ(output.written, 3);
    EXPECT_EQ(readFileBytes(output.path), "Name,City\r\nAnn,Paris\r\nBob,\r\nCy,Rome\r\n");
}

TEST(RecordOutputTest, WritesNoneOfABatchWhoseWriteFails) {
    RecordOutput output;
    output.toFile = true;
    output.path = "/dev/full";
    ASSERT_EQ(openRecordFile(output.path, output.file), 0);
    const std::vector<std::vector<std::string>> batch = {{"Ann", "Paris"}, {"Bob", ""}};
    const std::string failure = putRecords(output, twoFields(), batch);
    closeRecordFile(output.file);
    EXPECT_EQ(failure, "No space left on device");
    EXPECT_EQ(output.written, 0);
}

TEST(RecordOutputTest, ChoosesTheFormatByTheFileName) {
    const std::pair<const char*, RecordFormat> cases[] = {
        {"customers.db", RecordFormat::Sqlite},
        {"dir/C.DB", RecordFormat::Sqlite},
        {"c.Sqlite", RecordFormat::Sqlite},
        {"c.sqlite3", RecordFormat::Sqlite},
        {"c.csv", RecordFormat::Csv},
        {"C.CSV", RecordFormat::Csv},
        {"c.jsonl", RecordFormat::JsonLines},
        {"c.db.bak", RecordFormat::JsonLines},
        {"db", RecordFormat::JsonLines},
        {"c.sqlite4", RecordFormat::JsonLines},
        {"/dev/stdout", RecordFormat::JsonLines},
        {"records", RecordFormat::JsonLines},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(recordFormatForPath(path), format) << path;
}

using Rows = testsupport::SqlRows;

struct RecordOutputFileTest : ::testing::Test {
    testsupport::ScratchDirectory scratch;
    const forms::Form form = formWithLabels({"Name", "Caf\x82"});
    RecordOutput output;
    ~RecordOutputFileTest() override { closeRecordOutput(output); }

    std::string open(const std::filesystem::path& path, RecordFormat format) {
        return openRecordOutput(output, form, path.string(), format, "FORM");
    }
};

// A batch is written as one, with its texts as a record's: trailing blanks removed, UTF-8.
TEST_F(RecordOutputFileTest, WritesABatchAsOne) {
    const std::vector<std::vector<std::string>> batch = {{"Ann  ", "cr\x8Ame"}, {"Bob", ""}};
    ASSERT_EQ(open(scratch.path / "out.csv", RecordFormat::Csv), "");
    EXPECT_EQ(putRecords(output, form, batch), "");
    EXPECT_EQ(output.written, 2);
    closeRecordOutput(output);
    EXPECT_EQ(testsupport::readFileBytes(scratch.path / "out.csv"),
              "Name,Caf\xC3\xA9\r\nAnn,cr\xC3\xA8me\r\nBob,\r\n");

    const std::filesystem::path database = scratch.path / "out.db";
    ASSERT_EQ(testsupport::executeSql(database, "CREATE TABLE FORM (Name UNIQUE, \"Caf\xC3\xA9\")"),
              "");
    output = RecordOutput{};
    ASSERT_EQ(open(database, RecordFormat::Sqlite), "");
    EXPECT_EQ(putRecords(output, form, batch), "");
    const std::vector<std::vector<std::string>> clash = {{"Cy", ""}, {"Ann", ""}};
    EXPECT_EQ(putRecords(output, form, clash),
              database.string() + ": UNIQUE constraint failed: FORM.Name");
    EXPECT_EQ(output.written, 2);
    EXPECT_EQ(testsupport::queryRows(database, "SELECT * FROM FORM ORDER BY rowid"),
              (Rows{{"Ann", "cr\xC3\xA8me"}, {"Bob", ""}}));
}

// Each record is named by its id in the output: the line it starts on in a file, counted
// over a CSV header and over what another writer appended meanwhile, or its row id in a
// database.
TEST_F(RecordOutputFileTest, NamesEachRecordByItsLineOrRowId) {
    const std::vector<std::vector<std::string>> batch = {{"Ann", "Paris"}, {"Bob", ""}};
    struct IdCase {
        const char* file;
        RecordFormat format;
        std::vector<std::int64_t> first, afterOthers;
    };
    const IdCase cases[] = {
        {"out.csv", RecordFormat::Csv, {2, 3}, {6, 7}},  // the header is line 1
        {"out.jsonl", RecordFormat::JsonLines, {1, 2}, {5, 6}},
        {"out.db", RecordFormat::Sqlite, {1, 2}, {5, 6}},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = scratch.path / c.file;
        output = RecordOutput{};
        ASSERT_EQ(open(path, c.format), "");
        RecordOutput other;
        ASSERT_EQ(openRecordOutput(other, form, path.string(), c.format, "FORM"), "");
        std::vector<std::int64_t> ids;
        EXPECT_EQ(putRecords(output, form, batch, &ids), "");
        EXPECT_EQ(ids, c.first);
        EXPECT_EQ(putRecords(other, form, batch), "");
        EXPECT_EQ(putRecords(output, form, batch, &ids), "");
        EXPECT_EQ(ids, c.afterOthers);
        closeRecordOutput(other);
        closeRecordOutput(output);
    }
}

TEST(RecordOutputTest, GivesNoIdWhereTheOutputCannotTell) {
    const forms::Form form = twoFields();
    RecordOutput kept;
    std::vector<std::int64_t> ids;
    EXPECT_EQ(putRecords(kept, form, std::vector<std::vector<std::string>>{{"Ann", ""}}, &ids), "");
    EXPECT_EQ(ids, std::vector<std::int64_t>{0});

    RecordOutput device;
    device.toFile = true;
    device.path = "/dev/null";
    ASSERT_EQ(openRecordFile(device.path, device.file), 0);
    EXPECT_EQ(
        putRecords(device, form, std::vector<std::vector<std::string>>{{"A", ""}, {"B", ""}}, &ids),
        "");
    closeRecordFile(device.file);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 0}));
}

// The failed-write box names the database and stays on the screen, however long the path
// and SQLite's words.
TEST_F(RecordOutputFileTest, NamesTheDatabaseInABoxThatFits) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path);
    const std::string longPath = (scratch.path / "customers.db").string();
    const forms::Form longLabel = formWithLabels({"N", "Customer number"});
    ASSERT_EQ(testsupport::executeSql("customers.db",
                                      "CREATE TABLE FORM (N, \"Customer number\" "
                                      "UNIQUE); INSERT INTO FORM VALUES ('1', '1')"),
              "");
    const std::pair<std::string, std::string> cases[] = {
        {"customers.db", "The record was not written: customers.db: database is locked."},
        {longPath, "The record was not written: customers.db: database is locked."},
    };
    for (const auto& [path, message] : cases) {
        RecordOutput locked;
        locked.format = RecordFormat::Sqlite;
        ASSERT_EQ(openRecordDatabase(path, "FORM", {"N", "Customer number"}, locked.database, 0),
                  "");
        locked.path = path;
        testsupport::SqlConnection other("customers.db");
        ASSERT_EQ(other.run("BEGIN IMMEDIATE"), "");
        EXPECT_EQ(putRecord(locked, longLabel, {"2", "2"}), message);
        other.run("ROLLBACK");
        const std::string unique = putRecord(locked, longLabel, {"2", "1"});
        EXPECT_EQ(unique,
                  "The record was not written: customers.db: UNIQUE constraint failed: FORM...");
        const console::BoxColumns box = console::placeBox(static_cast<int>(unique.size()));
        EXPECT_GE(box.left, 1);
        EXPECT_LE(box.right, 80);
        closeRecordDatabase(locked.database);
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace kit
