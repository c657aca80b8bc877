/*
 * Checks the text of CSV record lines, the choice of a store by file name, and what open stores do
 * with whole batches. The tests that open a store go one way: openStore turns a path and a format
 * into an OutputChoice, writeRecords writes batches, closeRecordStore ends it, and the exact
 * bytes, store.written or the identities are compared. Regular files are made in the test's own
 * ScratchDirectory; /dev/full and /dev/null give a write that fails and a place where records have
 * no number.
 */
#include "kit/records/record_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/labelled_form.h"
#include "tests/support/process_run.h"

namespace kit {
namespace {

using testsupport::formWithLabels;
using testsupport::readFileBytes;
using testsupport::ScratchDirectory;

// The line holds the exact bytes expected, with the CR LF that ends a CSV row; the title is only
// shown when a case fails.
struct CsvCase {
    const char* title;
    std::vector<std::string> texts;
    std::string line;
};

// Every record is one CSV record to a reader: a line with nothing on it would be none.
const CsvCase CSV_CASES[] = {
    {"one field, empty", {""}, "\"\"\r\n"},
    {"one field, filled", {"Ann"}, "Ann\r\n"},
    {"two fields, empty", {"", ""}, ",\r\n"},
    {"a comma quoted", {"Bob, Jr", ""}, "\"Bob, Jr\",\r\n"},
};

TEST(RecordOutputTest, WritesEachCsvRecordAsOneRecord) {
    for (const CsvCase& c : CSV_CASES) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(csvRecordLine(Record{c.texts}), c.line);
    }
}

// Opens the store that -o path (or standard output, kept by keep) and --format give.
Failure openStore(RecordStore& store, const forms::Form& form, std::optional<std::string> path,
                  const char* format, KeptLines keep = {}) {
    OutputChoice choice;
    choice.path = std::move(path);
    // A null format leaves choice.format unset, so the name of the path chooses the kind of store.
    if (format != nullptr) choice.format = format;
    return openRecordStore(store, choice, form, StoreAccess::Write, std::move(keep));
}

// Two batches of one record each: the header comes before the first only, and the second record, a
// single empty field, is kept as a quoted empty string so that its row is not a blank line.
TEST(RecordOutputTest, KeepsTheCsvHeaderOnceForStandardOutput) {
    const forms::Form form = formWithLabels({"Name"});
    RecordStore store;
    std::string kept;
    ASSERT_EQ(openStore(store, form, std::nullopt, "csv",
                        [&kept](std::string_view lines) { kept += lines; }),
              std::nullopt);
    const std::vector<Record> records = {recordOfCp437({"Ann  "}), recordOfCp437({""})};
    // A span of one record makes each call a batch of its own, which is what could repeat the
    // header.
    EXPECT_EQ(writeRecords(store, {&records[0], 1}), std::nullopt);
    EXPECT_EQ(writeRecords(store, {&records[1], 1}), std::nullopt);
    closeRecordStore(store);
    EXPECT_EQ(kept, "Name\r\nAnn\r\n\"\"\r\n");
    EXPECT_EQ(store.written, 2);
}

forms::Form twoFields() {
    return formWithLabels({"Name", "City"});
}

TEST(RecordOutputTest, WritesABatchWholeWithOneCsvHeader) {
    ScratchDirectory scratch;
    RecordStore store;
    const std::string path = (scratch.path / "out.csv").string();
    const forms::Form form = twoFields();
    // With no format given, the extension .csv has to choose CSV here.
    ASSERT_EQ(openStore(store, form, path, nullptr), std::nullopt);

    const std::vector<Record> batch = {recordOfCp437({"Ann  ", "Paris"}),
                                       recordOfCp437({"Bob", ""})};
    EXPECT_EQ(writeRecords(store, batch), std::nullopt);
    const Record one = recordOfCp437({"Cy", "Rome"});
    EXPECT_EQ(writeRecords(store, {&one, 1}), std::nullopt);
    closeRecordStore(store);
    EXPECT_EQ(store.written, 3);
    // The comma after Bob stays although City is empty, so every row has the two fields of the
    // header.
    EXPECT_EQ(readFileBytes(path), "Name,City\r\nAnn,Paris\r\nBob,\r\nCy,Rome\r\n");
}

// On Linux, /dev/full accepts an open and fails each write for want of space, so the store opens
// and only the batch fails. Its name has no known extension, which makes this the JSON Lines
// store.
TEST(RecordOutputTest, WritesNoneOfABatchWhoseWriteFails) {
    RecordStore store;
    ASSERT_EQ(openStore(store, twoFields(), "/dev/full", nullptr), std::nullopt);
    const std::vector<Record> batch = {recordOfCp437({"Ann", "Paris"}), recordOfCp437({"Bob", ""})};
    const Failure failure = writeRecords(store, batch);
    closeRecordStore(store);
    EXPECT_EQ(failure, "No space left on device");
    // The count is raised only after a write succeeds, so neither of the two records may show in
    // it.
    EXPECT_EQ(store.written, 0);
}

// Only the last extension counts, whole and in either case: c.db.bak and c.sqlite4 fall to jsonl,
// as does db, a name without a dot.
TEST(RecordOutputTest, ChoosesTheFormatByTheFileName) {
    const std::pair<const char*, std::string_view> cases[] = {
        {"customers.db", "sqlite"}, {"dir/C.DB", "sqlite"},   {"c.Sqlite", "sqlite"},
        {"c.sqlite3", "sqlite"},    {"c.csv", "csv"},         {"C.CSV", "csv"},
        {"c.jsonl", "jsonl"},       {"c.db.bak", "jsonl"},    {"db", "jsonl"},
        {"c.sqlite4", "jsonl"},     {"/dev/stdout", "jsonl"}, {"records", "jsonl"},
    };
    for (const auto& [path, format] : cases) {
        // Choosing a kind opens nothing, so these paths need not exist.
        OutputChoice choice;
        choice.path = path;
        EXPECT_EQ(chosenStoreKind(choice).name, format) << path;
    }
}

// A batch is written as one, with its values as a record holds them: trailing blanks
// removed, UTF-8.
TEST(RecordOutputTest, WritesABatchAsOne) {
    ScratchDirectory scratch;
    // Byte 82 is é in code page 437 and becomes C3 A9 in UTF-8; 8A in the value below is è and
    // becomes C3 A8. The label in the header is converted like the values.
    const forms::Form form = formWithLabels({"Name", "Caf\x82"});
    const std::vector<Record> batch = {recordOfCp437({"Ann  ", "cr\x8Ame"}),
                                       recordOfCp437({"Bob", ""})};
    RecordStore store;
    ASSERT_EQ(openStore(store, form, (scratch.path / "out.csv").string(), "csv"), std::nullopt);
    EXPECT_EQ(writeRecords(store, batch), std::nullopt);
    EXPECT_EQ(store.written, 2);
    closeRecordStore(store);
    EXPECT_EQ(readFileBytes(scratch.path / "out.csv"),
              "Name,Caf\xC3\xA9\r\nAnn,cr\xC3\xA8me\r\nBob,\r\n");
}

// Each record is named by its identity in the store: its number in a file (a CSV header
// not counted), counted over what another writer appended meanwhile, or its row id in a
// database; 0 where the store cannot tell (standard output, a device).
TEST(RecordOutputTest, NamesEachRecordByItsNumberOrRowId) {
    ScratchDirectory scratch;
    const forms::Form form = twoFields();
    const std::vector<Record> batch = {recordOfCp437({"Ann", "Paris"}), recordOfCp437({"Bob", ""})};
    // The identities expected of our first batch, and of our second one after another store has
    // written two records in between.
    struct IdCase {
        const char* file;
        std::vector<std::int64_t> first, afterOthers;
    };
    const IdCase cases[] = {
        {"out.csv", {1, 2}, {5, 6}},
        {"out.jsonl", {1, 2}, {5, 6}},
#ifdef HAVE_SQLITE
        {"out.db", {1, 2}, {5, 6}},
#endif
    };
    // Takes the plain numbers out of the identities so that whole vectors can be compared.
    const auto numbers = [](const std::vector<RecordId>& ids) {
        std::vector<std::int64_t> values;
        for (const RecordId id : ids) values.push_back(id.number);
        return values;
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (scratch.path / c.file).string();
        RecordStore ours;
        RecordStore other;
        ASSERT_EQ(openStore(ours, form, path, nullptr), std::nullopt);
        // Both stores are open on the same path before either writes, so ours cannot know of the
        // other's records from its own open.
        ASSERT_EQ(openStore(other, form, path, nullptr), std::nullopt);
        std::vector<RecordId> ids;
        EXPECT_EQ(writeRecords(ours, batch, &ids), std::nullopt);
        EXPECT_EQ(numbers(ids), c.first);
        EXPECT_EQ(writeRecords(other, batch), std::nullopt);
        // Ours took 1 and 2 and the other took 3 and 4, so this batch gets 5 and 6. The ids vector
        // is used again: writeRecords empties it first, so the old pair does not stay in front.
        EXPECT_EQ(writeRecords(ours, batch, &ids), std::nullopt);
        EXPECT_EQ(numbers(ids), c.afterOthers);
        closeRecordStore(other);
        closeRecordStore(ours);
    }

    std::vector<RecordId> ids;
    RecordStore device;
    ASSERT_EQ(openStore(device, form, "/dev/null", nullptr), std::nullopt);
    EXPECT_EQ(writeRecords(device, batch, &ids), std::nullopt);
    closeRecordStore(device);
    // There is still one entry for each record of the batch, so ids and records keep matching by
    // position even when the numbers are unknown.
    EXPECT_EQ(numbers(ids), (std::vector<std::int64_t>{0, 0}));
    RecordStore kept;
    ASSERT_EQ(openStore(kept, form, std::nullopt, "jsonl", [](std::string_view) {}), std::nullopt);
    EXPECT_EQ(writeRecords(kept, batch, &ids), std::nullopt);
    closeRecordStore(kept);
    EXPECT_EQ(numbers(ids), (std::vector<std::int64_t>{0, 0}));
}

}  // namespace
}  // namespace kit
