#include "kit/records/line_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/labelled_form.h"
#include "tests/support/process_run.h"

namespace kit {
namespace {

using testsupport::ScratchDirectory;

const std::vector<Record> RECORDS = {
    {{"Ann", "10"}}, {{"Bob, \"Jr\"\nthe second", "20"}}, {{"Ødegaard", ""}}, {{"anna", "30"}}};

struct LinesTest : ::testing::TestWithParam<const char*> {
    ScratchDirectory scratch;
    forms::Form form = testsupport::formWithLabels({"Name", "Amount"});
    std::string path = (scratch.path / (std::string("club.") + GetParam())).string();
    RecordStore store;

    LinesTest() { form.fields[1].numeric = true; }
    ~LinesTest() override { closeRecordStore(store); }

    void open(StoreAccess access) {
        closeRecordStore(store);
        OutputChoice choice;
        choice.path = path;
        ASSERT_EQ(openRecordStore(store, choice, form, access), std::nullopt);
    }
};

TEST_P(LinesTest, ReadsBackByNumberAndFinds) {
    open(StoreAccess::Write);
    ASSERT_EQ(writeRecords(store, RECORDS), std::nullopt);
    for (const StoreAccess access : {StoreAccess::Write, StoreAccess::Read}) {
        if (access == StoreAccess::Read) open(StoreAccess::Read);
        std::vector<std::int64_t> ids;
        std::vector<Record> read;
        ASSERT_EQ(readRecords(store,
                              [&](RecordId id, const Record& record) {
                                  ids.push_back(id.number);
                                  read.push_back(record);
                                  return true;
                              }),
                  std::nullopt);
        EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4}));
        ASSERT_EQ(read.size(), RECORDS.size());
        for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].values, RECORDS[i].values);

        RecordQuery query;
        ASSERT_EQ(addCriterion(query, 0, {}, "~ann"), std::nullopt);
        std::vector<std::int64_t> backwards;
        ASSERT_EQ(findRecords(store, query, {RecordPage::From::Last, {}, 5},
                              [&](RecordId id, const Record&) {
                                  backwards.push_back(id.number);
                                  return true;
                              }),
                  std::nullopt);
        EXPECT_EQ(backwards, (std::vector<std::int64_t>{4, 1}));
        std::int64_t count = 0;
        ASSERT_EQ(addCriterion(query, 1, {true}, "..15"), std::nullopt);
        ASSERT_EQ(countRecords(store, query, count), std::nullopt);
        EXPECT_EQ(count, 1);
    }
}

// Records read a piece of the file at a time come back whole across the pieces.
TEST_P(LinesTest, ReadsPastOnePiece) {
    open(StoreAccess::Write);
    std::vector<Record> many;
    for (int i = 0; i < 1000; ++i) {
        many.push_back({{std::to_string(i) + std::string(100, 'x'), std::to_string(i)}});
    }
    ASSERT_EQ(writeRecords(store, many), std::nullopt);
    open(StoreAccess::Read);
    std::int64_t read = 0;
    ASSERT_EQ(readRecords(store,
                          [&](RecordId id, const Record& record) {
                              EXPECT_EQ(record.values, many[static_cast<std::size_t>(read)].values);
                              return ++read == id.number;
                          }),
              std::nullopt);
    EXPECT_EQ(read, 1000);
}

TEST_P(LinesTest, RefusesChangesInPlace) {
    open(StoreAccess::Write);
    ASSERT_EQ(writeRecords(store, RECORDS), std::nullopt);
    const std::string kind = std::string(GetParam()) == "csv" ? "a CSV file" : "a JSON Lines file";
    const std::string expected = "club." + std::string(GetParam()) + ": records in " + kind +
                                 " are not changed in place; key into a database (-o club.db) "
                                 "to correct them.";
    const ChangeResult changed = changeRecord(store, {1}, RECORDS[0], Record{{"Ann", "11"}});
    ASSERT_TRUE(changed.failure);
    EXPECT_EQ("club." + std::string(GetParam()) + ": " + *changed.failure + ".", expected);
    const ChangeResult deleted = deleteRecord(store, {1}, RECORDS[0]);
    EXPECT_EQ(deleted.failure, changed.failure);
    const auto before = testsupport::readFileBytes(path);
    closeRecordStore(store);
    EXPECT_EQ(testsupport::readFileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Lines, LinesTest, ::testing::Values("jsonl", "csv"));

}  // namespace
}  // namespace kit
