/*
 * Checks the decisions around a record store: which kind of store an output choice selects, which
 * options are refused together and in what words, and what a jsonl store answers when asked for
 * something it lacks. The first two run as tables of cases. The third opens a store from a default
 * choice, tries reading, changing and deleting, then closes it and tries a write.
 */
#include "kit/records/record_store.h"

#include <gtest/gtest.h>

#include "tests/support/labelled_form.h"

namespace kit {
namespace {

struct KindCase {
    const char* title;
    OutputChoice choice;
    std::string_view kind;
};

// --format first, then --csv, then -o's name, then the first row.
TEST(RecordStoreTest, ChoosesTheStoreByFormatThenName) {
    const KindCase cases[] = {
        {"nothing", {}, "jsonl"},
        {"a name", {"out.CSV", {}, false, {}}, "csv"},
        {"--format over the name", {"out.db", "jsonl", false, {}}, "jsonl"},
        {"--csv over the name", {"out.sqlite", {}, true, {}}, "csv"},
        {"--format=csv with --csv", {"out.db", "csv", true, {}}, "csv"},
        {"an unknown scheme is a name", {"http://x/out.db", {}, false, {}}, "sqlite"},
        {"a PostgreSQL URI", {"postgresql://h/out.db", {}, false, {}}, "postgresql"},
        {"its other scheme, in capitals", {"POSTGRES://h/db", {}, false, {}}, "postgresql"},
        {"keywords need --format", {"host=h dbname=d", "postgresql", false, {}}, "postgresql"},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(chosenStoreKind(c.choice).name, c.kind) << c.title;
    }
}

struct ChoiceCase {
    OutputChoice choice;
    std::string error;  // empty for none
};

TEST(RecordStoreTest, RefusesChoicesThatDoNotGoTogether) {
    const std::string misplaced =
        "--table is for a database (.db, .sqlite, .sqlite3, --format=sqlite, postgresql://, "
        "postgres:// or --format=postgresql)";
    // A table needs both a name and a database. In the row of x.db with --csv the store is csv in
    // spite of the name, so --table is misplaced there.
    const ChoiceCase cases[] = {
        {{}, ""},
        {{"x.db", {}, false, "T"}, ""},
        {{{}, "sqlite", false, {}}, "--format=sqlite needs -o FILE"},
        {{{}, {}, false, "T"}, "--table needs -o FILE"},
        {{"x.jsonl", {}, false, "T"}, misplaced},
        {{"x.db", {}, true, "T"}, misplaced},
        {{"x.db", "jsonl", true, {}}, "--csv and --format=jsonl name two formats"},
    };
    for (const ChoiceCase& c : cases) {
        // No error compares as the empty string, so accepted and refused choices share one check.
        EXPECT_EQ(outputChoiceError(c.choice).value_or(""), c.error) << c.error;
    }
}

// A store says which of its abilities it lacks, and a closed one takes nothing.
TEST(RecordStoreTest, SaysWhatAStoreCannotDo) {
    const forms::Form form = testsupport::formWithLabels({"Name"});
    RecordStore store;
    ASSERT_EQ(openRecordStore(store, {}, form, StoreAccess::Write, [](std::string_view) {}),
              std::nullopt);
    EXPECT_EQ(readRecords(store, [](RecordId, const Record&) { return true; }),
              "a jsonl store cannot read records back");
    EXPECT_EQ(changeRecord(store, {1}, Record{{"Ann"}}, Record{{"Bo"}}).failure,
              "a jsonl store cannot change a record");
    EXPECT_EQ(deleteRecord(store, {1}, Record{{"Ann"}}).failure,
              "a jsonl store cannot delete a record");
    closeRecordStore(store);
    const Record record{{"Ann"}};
    // Closing takes away the write but not the kind, so the refusal still says jsonl, and the
    // count stays at 0.
    EXPECT_EQ(writeRecords(store, {&record, 1}), "a jsonl store cannot write records");
    EXPECT_EQ(store.written, 0);
}

TEST(RecordStoreTest, CountsTheRecordsItWrote) {
    EXPECT_EQ(writtenCountLine(1, "out.db"), "1 record written to out.db");
    EXPECT_EQ(writtenCountLine(2, "standard output"), "2 records written to standard output");
}

}  // namespace
}  // namespace kit
