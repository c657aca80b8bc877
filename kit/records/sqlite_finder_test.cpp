/*
 * Runs the SQLite finder against real databases in scratch directories, through the public store
 * functions, and checks the outcome with separate SQL on the same file. The first fixture has a
 * table of labels and covers queries, pages, refused changes and the saved old values. The second
 * has a typed form and covers the way from typed text to stored value and back. Rows written to a
 * fresh table get the identities 1, 2, 3 and so on, so the numbers expected below are positions in
 * the written list, counted from 1.
 */
#include "kit/records/sqlite_finder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/records/record_store.h"
#include "tests/support/labelled_form.h"
#include "tests/support/process_run.h"
#include "tests/support/sqlite_rows.h"

namespace kit {
namespace {

using testsupport::queryRows;
using testsupport::ScratchDirectory;
using Rows = testsupport::SqlRows;

// Values that SQL pasted as text would misread: quotes, LIKE's wildcards, its escape.
const std::vector<Record> ROWS = {
    {{"O'Brien", "10"}},   {{"50% off", "25.5"}}, {{"a_b", "50"}},  {{"MÜLLER", ""}},
    {{"say \"hi\"", "7"}}, {{"a\\b", "-3"}},      {{"axb", "100"}}, {{"", "abc"}},
    {{"Müller", "50"}},    {{"500 off", "9.99"}},
};

struct SqliteFinderTest : ::testing::Test {
    // Declared before path, whose initializer reads it: members are initialized in the order of
    // their declaration.
    ScratchDirectory scratch;
    std::filesystem::path path = scratch.path / "club.db";
    forms::Form form = testsupport::formWithLabels({"Name", "Amount"});
    RecordStore store;

    SqliteFinderTest() {
        form.baseName = "club";
        // Makes Amount a numeric field, so its criteria are compared as numbers. As text, 100
        // would sort before 50 and the ranges below would find other rows.
        form.fields[1].numeric = true;
    }
    // The body runs before the members are destroyed, so the store is closed while its directory
    // still exists.
    ~SqliteFinderTest() override { closeRecordStore(store); }

    void open(StoreAccess access = StoreAccess::Write) {
        // Lets a test open again with another access: the store held before is closed first.
        closeRecordStore(store);
        OutputChoice choice;
        choice.path = path.string();
        ASSERT_EQ(openRecordStore(store, choice, form, access), std::nullopt);
    }

    // Keeps the ids in the order of the visits, since the tests of pages check that order too.
    std::vector<std::int64_t> found(const RecordQuery& query, const RecordPage& page = {}) {
        std::vector<std::int64_t> ids;
        EXPECT_EQ(findRecords(store, query, page,
                              [&ids](RecordId id, const Record&) {
                                  ids.push_back(id.number);
                                  return true;
                              }),
                  std::nullopt);
        return ids;
    }

    Record recordOf(std::int64_t id) {
        Record shown;
        RecordQuery query;
        // A criterion without a field applies to the record's identity.
        EXPECT_EQ(addCriterion(query, std::nullopt, {}, std::to_string(id)), std::nullopt);
        EXPECT_EQ(findRecords(store, query, {},
                              [&shown](RecordId, const Record& record) {
                                  shown = record;
                                  // One record is enough, so the visit stops there. An unknown id
                                  // leaves the record empty, and the comparison in the test then
                                  // fails.
                                  return false;
                              }),
                  std::nullopt);
        return shown;
    }
};

// One statement with bound values finds what the same criteria find on the records in C++.
TEST_F(SqliteFinderTest, FindsAsTheCriteriaInCpp) {
    open();
    ASSERT_EQ(writeRecords(store, ROWS), std::nullopt);
    // The near misses matter as much as the hits. ~50% must not find 500 off, ~a_b must not find
    // axb, and 10..50 leaves out the empty amount and abc, neither of which is a number. ~mül
    // finds both MÜLLER and Müller, so folding has to reach beyond ASCII.
    const struct {
        std::size_t field;
        std::string criterion;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {0, "O'Brien", {1}},
        {0, "~o'b", {1}},
        {0, "~50%", {2}},
        {0, "~a_b", {3}},
        {0, "~mül", {4, 9}},
        {0, "~\"hi\"", {5}},
        {0, "~\\", {6}},
        {0, "=", {8}},
        {0, "O'Brien,axb", {1, 7}},
        {1, "10..50", {1, 2, 3, 9}},
        {1, "..0", {6}},
        {1, "50", {3, 9}},
        {0, "'; DROP TABLE club; --", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.criterion);
        RecordQuery query;
        ASSERT_EQ(addCriterion(query, test.field, criterionField(form, test.field), test.criterion),
                  std::nullopt);
        EXPECT_EQ(found(query), test.ids);
        std::vector<std::int64_t> inCpp;
        for (std::size_t i = 0; i < ROWS.size(); ++i) {
            // Row 0 of the list has identity 1 in the database, so both searches speak of the same
            // ids.
            const auto id = static_cast<std::int64_t>(i + 1);
            if (queryHolds(query, id, ROWS[i])) inCpp.push_back(id);
        }
        EXPECT_EQ(inCpp, test.ids);
        // Starts at a value that no count can have, so a call that left it alone would not pass
        // for the case that finds nothing.
        std::int64_t count = -1;
        ASSERT_EQ(countRecords(store, query, count), std::nullopt);
        EXPECT_EQ(count, static_cast<std::int64_t>(test.ids.size()));
    }
    // The ten rows are still there after the criterion that contains DROP TABLE: it was bound as a
    // value and searched for as a name.
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM club"), (Rows{{"10"}}));
}

TEST_F(SqliteFinderTest, PagesByIdentity) {
    open();
    ASSERT_EQ(writeRecords(store, ROWS), std::nullopt);
    RecordQuery amounts;  // 1, 2, 3, 5, 7, 9, 10
    ASSERT_EQ(addCriterion(amounts, 1, {true}, "0.."), std::nullopt);
    using From = RecordPage::From;
    EXPECT_EQ(found(amounts, {From::First, {}, 3}), (std::vector<std::int64_t>{1, 2, 3}));
    // The limit counts matching rows, not identities: after 3 come 5, 7 and 9, since rows 4, 6 and
    // 8 do not match.
    EXPECT_EQ(found(amounts, {From::After, {3}, 3}), (std::vector<std::int64_t>{5, 7, 9}));
    EXPECT_EQ(found(amounts, {From::After, {9}, 3}), (std::vector<std::int64_t>{10}));
    EXPECT_EQ(found(amounts, {From::After, {10}, 3}), (std::vector<std::int64_t>{}));
    // From the end, the ids come highest first. A caller that shows them in rising order has to
    // reverse them.
    EXPECT_EQ(found(amounts, {From::Last, {}, 2}), (std::vector<std::int64_t>{10, 9}));
    // The limit of 5 is more than is left, so the page is short and holds the three matches below
    // 5.
    EXPECT_EQ(found(amounts, {From::Before, {5}, 5}), (std::vector<std::int64_t>{3, 2, 1}));
}

TEST_F(SqliteFinderTest, ChangesOnlyAsShownAndKeepsOld) {
    open();
    ASSERT_EQ(writeRecords(store, ROWS), std::nullopt);
    const Record shown = recordOf(1);
    ASSERT_EQ(shown.values, (std::vector<std::string>{"O'Brien", "10"}));
    // Only Amount differs, yet both columns are written and both shown values are compared.
    const ChangeResult changed = changeRecord(store, {1}, shown, Record{{"O'Brien", "12"}});
    EXPECT_EQ(changed.failure, std::nullopt);
    EXPECT_EQ(queryRows(path, "SELECT rowid, * FROM club WHERE rowid = 1"),
              (Rows{{"1", "O'Brien", "12"}}));

    // Shown again as it was before: someone else (this session) changed it meanwhile.
    const ChangeResult stale = changeRecord(store, {1}, shown, Record{{"X", "1"}});
    EXPECT_TRUE(stale.changedMeanwhile);
    EXPECT_EQ(stale.failure, std::string(CHANGED_MEANWHILE));
    ASSERT_TRUE(stale.now);
    EXPECT_EQ(stale.now->values, (std::vector<std::string>{"O'Brien", "12"}));
    // A delete follows the same rule as a change: the outdated values do not match, so the row
    // stays.
    const ChangeResult staleDelete = deleteRecord(store, {1}, shown);
    EXPECT_TRUE(staleDelete.changedMeanwhile);
    EXPECT_EQ(queryRows(path, "SELECT * FROM club WHERE rowid = 1"), (Rows{{"O'Brien", "12"}}));

    EXPECT_EQ(deleteRecord(store, {3}, recordOf(3)).failure, std::nullopt);
    // Record 3 can no longer be read, so its shown values come from the list it was written from,
    // at index 2.
    const ChangeResult gone = changeRecord(store, {3}, ROWS[2], Record{{"a", "1"}});
    EXPECT_TRUE(gone.changedMeanwhile);
    EXPECT_EQ(gone.failure, std::string(DELETED_MEANWHILE));
    // No current record is what tells a deleted row from one that was changed.
    EXPECT_FALSE(gone.now);
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM club"), (Rows{{"9"}}));

    // Five attempts were made and two applied, so there are two rows: the refused ones leave no
    // trace. Each row holds the values from before the change, so Amount is 10 and not 12. The
    // LIKE gives 1 when the time has the expected shape.
    EXPECT_EQ(queryRows(path,
                        "SELECT id, kind, old_values, time LIKE '____-__-__T__:__:%Z' "
                        "FROM club_changes ORDER BY rowid"),
              (Rows{{"1", "change", R"({"Name":"O'Brien","Amount":"10"})", "1"},
                    {"3", "delete", R"({"Name":"a_b","Amount":"50"})", "1"}}));
}

TEST_F(SqliteFinderTest, KeepsAnothersChange) {
    open();
    ASSERT_EQ(writeRecords(store, ROWS), std::nullopt);
    const Record shown = recordOf(2);
    // Written past the store, as another program would do it. The store holds no lock between its
    // calls, so this goes through.
    ASSERT_EQ(testsupport::executeSql(path, "UPDATE club SET Amount = '26' WHERE rowid = 2"), "");
    const ChangeResult refused = changeRecord(store, {2}, shown, Record{{"50% off", "30"}});
    EXPECT_TRUE(refused.changedMeanwhile);
    ASSERT_TRUE(refused.now);
    EXPECT_EQ(refused.now->values, (std::vector<std::string>{"50% off", "26"}));
    // The refused 30 was not written over the other's 26.
    EXPECT_EQ(queryRows(path, "SELECT Amount FROM club WHERE rowid = 2"), (Rows{{"26"}}));
    // A refusal ends before the old values are saved, and that step is what creates the table.
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'club_changes'"),
              (Rows{{"0"}}));
}

// Two stores on one database, as two fill processes: one deletes the record the other is
// changing; the change is refused and nothing of either is lost.
TEST_F(SqliteFinderTest, TwoStoresOneRecord) {
    open();
    ASSERT_EQ(writeRecords(store, ROWS), std::nullopt);
    RecordStore other;
    OutputChoice choice;
    choice.path = path.string();
    ASSERT_EQ(openRecordStore(other, choice, form, StoreAccess::Write), std::nullopt);
    const Record shown = recordOf(4);
    // The record was read through one store and is deleted through the other: the identity and the
    // values are enough, whichever connection they came from.
    EXPECT_EQ(deleteRecord(other, {4}, shown).failure, std::nullopt);
    const ChangeResult refused = changeRecord(store, {4}, shown, Record{{"Müller", "1"}});
    EXPECT_EQ(refused.failure, std::string(DELETED_MEANWHILE));
    // This needs the write lock, so it also shows that the refused change before it ended its
    // transaction. Were that still open, this call would wait and then fail.
    EXPECT_EQ(changeRecord(other, {5}, recordOf(5), Record{{"hi", "8"}}).failure, std::nullopt);
    closeRecordStore(other);
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM club WHERE rowid = 4"), (Rows{{"0"}}));
    EXPECT_EQ(queryRows(path, "SELECT id, kind FROM club_changes ORDER BY rowid"),
              (Rows{{"4", "delete"}, {"5", "change"}}));
}

TEST_F(SqliteFinderTest, NullIsShownEmpty) {
    open();
    // The store itself writes an empty text for an empty value, so a NULL has to be put in with
    // SQL.
    ASSERT_EQ(testsupport::executeSql(path, "INSERT INTO club VALUES ('Ann', NULL)"), "");
    const Record shown = recordOf(1);
    EXPECT_EQ(shown.values, (std::vector<std::string>{"Ann", ""}));
    // The shown empty value is bound as '', which is not NULL. The match rests on the second half
    // of the condition, which accepts a stored NULL for an empty value shown.
    EXPECT_EQ(changeRecord(store, {1}, shown, Record{{"Ann", "5"}}).failure, std::nullopt);
    EXPECT_EQ(queryRows(path, "SELECT * FROM club"), (Rows{{"Ann", "5"}}));
}

TEST_F(SqliteFinderTest, RowidWithoutIdColumn) {
    // The deleted middle row leaves a gap, so identity and position differ: the second record
    // found has the rowid 3.
    ASSERT_EQ(testsupport::executeSql(path,
                                      "CREATE TABLE club (Name TEXT, Amount TEXT);"
                                      "INSERT INTO club VALUES ('a', '1'), ('b', '2'), "
                                      "('c', '3'); DELETE FROM club WHERE Name = 'b'"),
              "");
    open(StoreAccess::Read);
    EXPECT_EQ(found({}), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(recordOf(3).values, (std::vector<std::string>{"c", "3"}));
    const ChangeResult refused = changeRecord(store, {3}, recordOf(3), Record{{"c", "4"}});
    // Opened for reading, the store has no change to call, so the refusal comes before the values
    // are compared.
    EXPECT_EQ(refused.failure, "a sqlite store cannot change a record");
}

TEST_F(SqliteFinderTest, ReadsTheChangesKept) {
    open();
    ASSERT_EQ(writeRecords(store, ROWS), std::nullopt);
    std::vector<std::string> kinds;
    const auto collect = [&kinds](const RecordChange& change) {
        kinds.push_back(std::to_string(change.id) + " " + change.kind + " " + change.oldValues);
        return true;
    };
    // No change has been made yet, so the changes table does not exist. That reads as an empty
    // list and not as a failure.
    ASSERT_EQ(readRecordChanges(store, collect), std::nullopt);
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(deleteRecord(store, {7}, recordOf(7)).failure, std::nullopt);
    ASSERT_EQ(readRecordChanges(store, collect), std::nullopt);
    // The first reading added nothing to the list, so this one entry comes from the second.
    EXPECT_EQ(kinds, (std::vector<std::string>{R"(7 delete {"Name":"axb","Amount":"100"})"}));
}

// A typed form: a name, a date and a decimal, each its own column of a typed table.
struct TypedChangeTest : ::testing::Test {
    ScratchDirectory scratch;
    std::filesystem::path path = scratch.path / "club.db";
    forms::Form form = testsupport::formWithLabels({"Name", "Since", "Amount paid"});
    RecordStore store;

    TypedChangeTest() {
        form.baseName = "club";
        form.typed = true;
        // These names, not the labels, become the column names and the keys in the saved JSON:
        // Amount paid is stored as amount_paid.
        const char* const names[] = {"name", "since", "amount_paid"};
        for (std::size_t i = 0; i < form.fields.size(); ++i) {
            form.fields[i].length = 10;
            form.fields[i].traits.given = true;
            form.fields[i].traits.name = names[i];
        }
        form.fields[1].traits.type = forms::FieldType::Date;
        form.fields[1].traits.format = "DD.MM.YYYY";
        // The places are left at their default. The tests show it to be 2, since 25.5 is read back
        // as 25.50.
        form.fields[2].traits.type = forms::FieldType::Decimal;
    }
    ~TypedChangeTest() override { closeRecordStore(store); }

    // Takes the store to open, so that a test can put a second one on the same database.
    void open(RecordStore& into) {
        OutputChoice choice;
        choice.path = path.string();
        ASSERT_EQ(openRecordStore(into, choice, form, StoreAccess::Write), std::nullopt);
    }

    // The record of that identity as the store reads it back.
    Record readBack(std::int64_t id) {
        Record shown;
        // Reads through the whole table and keeps the match. An identity that is not there gives
        // an empty record.
        EXPECT_EQ(readRecords(store,
                              [&shown, id](RecordId at, const Record& record) {
                                  if (at.number == id) shown = record;
                                  return true;
                              }),
                  std::nullopt);
        return shown;
    }
};

TEST_F(TypedChangeTest, ByStoredValuesStoredTyped) {
    open(store);
    ASSERT_EQ(writeRecords(store, std::vector<Record>{{{"Nowak", "02.01.2027", "500"}},
                                                      {{"Kowalski", "", "25.5"}}}),
              std::nullopt);
    const Record shown = readBack(2);
    // The keyed 25.5 was stored as 2550 and comes back with both places, so the shown record holds
    // 25.50. The change below has to name the row by that value.
    ASSERT_EQ(shown.values, (std::vector<std::string>{"Kowalski", "", "25.50"}));
    // Given by the fields' texts, as keyed: the date in its format, the amount as typed.
    ASSERT_EQ(changeRecord(store, {2}, shown, Record{{"Kowalski", "03.04.2026", "50"}}).failure,
              std::nullopt);
    // The day and month change places: 03.04.2026 in DD.MM.YYYY is stored as 2026-04-03. The
    // amount 50 becomes 5000 minor units and is an integer, not text.
    EXPECT_EQ(queryRows(path,
                        "SELECT name, since, typeof(amount_paid), amount_paid FROM club "
                        "WHERE id = 2"),
              (Rows{{"Kowalski", "2026-04-03", "integer", "5000"}}));
    // The empty date is saved as null, while the amount keeps its decimal form and not the stored
    // 2550.
    EXPECT_EQ(queryRows(path, "SELECT id, kind, old_values FROM club_changes"),
              (Rows{{"2", "change", R"({"name":"Kowalski","since":null,"amount_paid":"25.50"})"}}));
    // An empty date becomes NULL again, and a delete names the row by its stored values.
    const Record now = readBack(2);
    EXPECT_EQ(now.values, (std::vector<std::string>{"Kowalski", "2026-04-03", "50.00"}));
    // The shown date is already in ISO form, while the new values are texts as keyed. The two
    // records of one call are therefore written differently.
    ASSERT_EQ(changeRecord(store, {2}, now, Record{{"Kowalski", "", "50"}}).failure, std::nullopt);
    EXPECT_EQ(queryRows(path, "SELECT typeof(since) FROM club WHERE id = 2"), (Rows{{"null"}}));
    // Read again first, since the change just made has outdated the record in now.
    EXPECT_EQ(deleteRecord(store, {2}, readBack(2)).failure, std::nullopt);
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM club"), (Rows{{"1"}}));
    EXPECT_EQ(queryRows(path, "SELECT kind FROM club_changes ORDER BY rowid"),
              (Rows{{"change"}, {"change"}, {"delete"}}));
}

TEST_F(TypedChangeTest, CheckerRefusalWritesNothing) {
    open(store);
    ASSERT_EQ(writeRecords(store, std::vector<Record>{{{"Nowak", "02.01.2027", "500"}}}),
              std::nullopt);
    const ChangeResult refused =
        changeRecord(store, {1}, readBack(1), Record{{"Nowak", "31.02.2027", "500"}});
    // February has no 31st, so the checker refuses the new date.
    EXPECT_NE(refused.failure, std::nullopt);
    // The row itself was never compared, so the caller must not be told that someone else changed
    // it.
    EXPECT_FALSE(refused.changedMeanwhile);
    // The stored row is the one first written: 500 as 50000 minor units and the date in ISO form.
    EXPECT_EQ(queryRows(path, "SELECT since, amount_paid FROM club"),
              (Rows{{"2027-01-02", "50000"}}));
    // The refusal comes before a transaction is opened, so the changes table was not created
    // either.
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'club_changes'"),
              (Rows{{"0"}}));
}

TEST_F(TypedChangeTest, ChangedMeanwhileShowsItNow) {
    open(store);
    ASSERT_EQ(writeRecords(store, std::vector<Record>{{{"Nowak", "", "500"}}}), std::nullopt);
    const Record shown = readBack(1);
    RecordStore other;
    open(other);
    // The other store makes its change from the same shown record, and being first, it succeeds.
    EXPECT_EQ(changeRecord(other, {1}, shown, Record{{"Nowak", "", "7.5"}}).failure, std::nullopt);
    closeRecordStore(other);
    const ChangeResult refused = changeRecord(store, {1}, shown, Record{{"Nowak", "", "1"}});
    EXPECT_EQ(refused.failure, std::string(CHANGED_MEANWHILE));
    EXPECT_TRUE(refused.changedMeanwhile);
    ASSERT_TRUE(refused.now.has_value());
    // The current record is given as the store reads it, 7.50 and not 750, so it can serve as the
    // shown record of a new attempt.
    EXPECT_EQ(refused.now->values, (std::vector<std::string>{"Nowak", "", "7.50"}));
    // The outdated record cannot delete the row either. It is still there, so the answer is
    // changed and not deleted.
    EXPECT_EQ(deleteRecord(store, {1}, shown).failure, std::string(CHANGED_MEANWHILE));
    EXPECT_EQ(queryRows(path, "SELECT amount_paid FROM club"), (Rows{{"750"}}));
    // The one row is from the other store's change; the two refusals added none.
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM club_changes"), (Rows{{"1"}}));
}

}  // namespace
}  // namespace kit
