// The PostgreSQL store against a private server (tests/support/postgres_cluster.h): what it
// writes, read back with psql and by the store, its checks of an existing table, its retries
// and its new connection after the server went away.
#include "kit/records/postgres_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/records/record_store.h"
#include "tests/support/labelled_form.h"
#include "tests/support/postgres_cluster.h"

namespace {

using kit::Record;

class PostgresStoreTest : public testsupport::PostgresTest {
protected:
    const forms::Form form = testsupport::formWithLabels({"Number", "Name", "City"});
    kit::RecordStore store;
    void TearDown() override { kit::closeRecordStore(store); }

    kit::Failure open(const forms::Form& withLabels,
                      kit::SubmissionTokens tokens = kit::SubmissionTokens::None,
                      kit::RecordStore* into = nullptr) {
        kit::OutputChoice choice;
        choice.path = testsupport::socketAddress(*cluster, database);
        choice.format = "postgresql";
        choice.table = "FORM";
        return kit::openRecordStore(into != nullptr ? *into : store, choice, withLabels,
                                    kit::StoreAccess::Write, {}, tokens);
    }
    std::string rows() { return sql(R"(SELECT "Number", "Name", "City" FROM "FORM" ORDER BY id)"); }
};

// A record and a batch: one row each, ids in order, each value the text it was (quotes,
// backslashes and SQL in it bound, never pasted), read back alike by psql and the store.
TEST_F(PostgresStoreTest, WritesRecordsAndBatchesReadBackInOrder) {
    ASSERT_EQ(open(form), std::nullopt);
    const std::vector<Record> batch = {
        {{"1", "O'Brien \\ \"x\"", "Paris"}},
        {{"2", "Robert'); DROP TABLE \"FORM\";--", ""}},
        {{"3", "Ann\xC3\xA9", "$1"}},
    };
    ASSERT_EQ(kit::writeRecords(store, std::vector<Record>{{{"007", "Bob", "Rome"}}}),
              std::nullopt);
    std::vector<kit::RecordId> made;
    ASSERT_EQ(kit::writeRecords(store, batch, &made), std::nullopt);
    EXPECT_EQ(store.written, 4);
    ASSERT_EQ(made.size(), 3U);
    EXPECT_EQ(made[0].number, 2);
    EXPECT_EQ(made[2].number, 4);
    EXPECT_EQ(sql("SELECT column_name, data_type, is_identity, column_default IS NOT NULL"
                  " FROM information_schema.columns WHERE table_name = 'FORM'"
                  " ORDER BY ordinal_position"),
              "id|bigint|YES|f\nentered_at|timestamp with time zone|NO|t\nNumber|text|NO|f\n"
              "Name|text|NO|f\nCity|text|NO|f\n");
    EXPECT_EQ(rows(),
              "007|Bob|Rome\n1|O'Brien \\ \"x\"|Paris\n2|Robert'); DROP TABLE \"FORM\";--|\n"
              "3|Ann\xC3\xA9|$1\n");
    EXPECT_EQ(sql(R"(SELECT string_agg(id::text, ',' ORDER BY id), bool_and(entered_at <= now())
                     FROM "FORM")"),
              "1,2,3,4|t\n");
    std::vector<std::int64_t> ids;
    std::vector<std::string> names;
    ASSERT_EQ(kit::readRecords(store,
                               [&](kit::RecordId id, const Record& record) {
                                   ids.push_back(id.number);
                                   names.push_back(record.values[1]);
                                   return true;
                               }),
              std::nullopt);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(names[1], batch[0].values[1]);
}

// A form with a field table: name (text), count (integer), amount (a decimal of 8 with 2
// places), since (a date in three joined fields), a choice.
forms::Form typedForm() {
    forms::Form form = testsupport::formWithLabels(
        {"Name", "Count", "Amount", "Since", "Since 2", "Since 3", "Kind"});
    form.typed = true;
    const int lengths[] = {10, 4, 8, 2, 2, 4, 1};
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        form.fields[i].number = static_cast<int>(i) + 1;
        form.fields[i].length = lengths[i];
        form.fields[i].traits.given = true;
    }
    form.fields[0].traits.name = "name";
    form.fields[1].traits.name = "count";
    form.fields[1].traits.type = forms::FieldType::Integer;
    form.fields[2].traits.name = "amount";
    form.fields[2].traits.type = forms::FieldType::Decimal;
    form.fields[3].traits.name = "since";
    form.fields[3].traits.type = forms::FieldType::Date;
    form.fields[3].traits.format = "DD.MM.YYYY";
    form.fields[4].traits.join = "since";
    form.fields[5].traits.join = "since";
    form.fields[6].traits.name = "kind";
    form.fields[6].traits.type = forms::FieldType::Choice;
    form.fields[6].traits.choices = {{"A", ""}, {"B", ""}};
    return form;
}

// Typed columns: bigint, numeric(8,2), date, text, as psql reads their types; values checked
// on their way in, NULL for an empty typed value ('' for an empty text), an exact sum of
// decimals, and read back by the store as the checker wrote them.
TEST_F(PostgresStoreTest, WritesTypedColumnsReadBackAsChecked) {
    ASSERT_EQ(open(typedForm()), std::nullopt);
    std::vector<Record> batch = {
        {{"Ødegaard", "-12", "25.5", "1", "3", "2010", "A"}},
        {{"", "", "", "", "", "", ""}},
    };
    for (int i = 0; i < 100; ++i) batch.push_back({{"x", "1", "0.10", "", "", "", "B"}});
    ASSERT_EQ(kit::writeRecords(store, batch), std::nullopt);
    EXPECT_EQ(sql("SELECT column_name, data_type, numeric_precision, numeric_scale"
                  " FROM information_schema.columns WHERE table_name = 'FORM'"
                  " ORDER BY ordinal_position"),
              "id|bigint|64|0\nentered_at|timestamp with time zone||\nname|text||\n"
              "count|bigint|64|0\namount|numeric|8|2\nsince|date||\nkind|text||\n");
    EXPECT_EQ(sql(R"(SELECT name, count, amount, since, kind, name IS NULL, count IS NULL,
                     amount IS NULL, since IS NULL, kind IS NULL FROM "FORM" WHERE id <= 2
                     ORDER BY id)"),
              "Ødegaard|-12|25.50|2010-03-01|A|f|f|f|f|f\n|||||f|t|t|t|t\n");
    EXPECT_EQ(sql(R"(SELECT sum(amount), sum(count) FROM "FORM")"), "35.50|88\n");
    std::vector<std::vector<std::string>> read;
    ASSERT_EQ(kit::readRecords(store,
                               [&](kit::RecordId, const Record& record) {
                                   read.push_back(record.values);
                                   return read.size() < 2;
                               }),
              std::nullopt);
    EXPECT_EQ(read, (std::vector<std::vector<std::string>>{
                        {"Ødegaard", "-12", "25.50", "2010-03-01", "A"}, {"", "", "", "", ""}}));
    const std::vector<Record> refused = {{{"y", "m", "", "", "", "", ""}}};
    const kit::Failure why = kit::writeRecords(store, refused);
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->starts_with("Count: \"m\" is not taken")) << *why;
    EXPECT_EQ(sql(R"(SELECT count(*) FROM "FORM")"), "102\n");
}

// A batch that the server refuses in part is written not at all, also one too large for
// one statement.
TEST_F(PostgresStoreTest, WritesABatchWholeOrNotAtAll) {
    ASSERT_EQ(open(form), std::nullopt);
    sql(R"(ALTER TABLE "FORM" ADD CONSTRAINT no_eve CHECK ("Name" <> 'Eve'))");
    const std::vector<Record> batch = {{{"1", "Ann", ""}}, {{"2", "Eve", ""}}, {{"3", "Bob", ""}}};
    const kit::Failure failure = kit::writeRecords(store, batch);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "new row for relation \"FORM\" violates check constraint \"no_eve\"");
    EXPECT_EQ(store.written, 0);
    EXPECT_EQ(rows(), "");
    ASSERT_EQ(kit::writeRecords(store, std::vector<Record>{batch[0]}), std::nullopt);
    EXPECT_EQ(rows(), "1|Ann|\n");

    // A batch of more values than one statement may bind: several INSERTs, one transaction.
    std::vector<Record> large(22000, Record{{"7", "Bob", ""}});
    large.back().values[1] = "Eve";
    EXPECT_TRUE(kit::writeRecords(store, large));
    EXPECT_EQ(sql(R"(SELECT count(*) FROM "FORM")"), "1\n");
    large.back().values[1] = "Cy";
    EXPECT_EQ(kit::writeRecords(store, large), std::nullopt);
    EXPECT_EQ(sql(R"(SELECT count(*), max(id) - min(id) FROM "FORM" WHERE "Name" <> 'Ann')"),
              "22000|21999\n");
}

// A transaction the server fails as a serialization failure or a deadlock is tried again a
// few times; a statement trigger fails the first tries (a sequence counts them, whatever
// the rollbacks).
TEST_F(PostgresStoreTest, TriesAgainWhatTheServerAsksToRetry) {
    ASSERT_EQ(open(form), std::nullopt);
    sql(R"(CREATE SEQUENCE tries;
           CREATE TABLE failing (code text, times int);
           INSERT INTO failing VALUES ('40001', 2);
           CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$
           DECLARE f failing;
           BEGIN
             SELECT * INTO f FROM failing;
             IF nextval('tries') <= f.times THEN
               RAISE EXCEPTION 'refused for now' USING ERRCODE = f.code;
             END IF;
             RETURN NULL;
           END $$;
           CREATE TRIGGER refuse BEFORE INSERT ON "FORM" EXECUTE FUNCTION refuse())");
    EXPECT_EQ(kit::writeRecords(store, std::vector<Record>{{{"1", "Ann", ""}}}), std::nullopt);
    EXPECT_EQ(rows(), "1|Ann|\n");
    EXPECT_EQ(sql("SELECT last_value FROM tries"), "3\n");

    sql("UPDATE failing SET code = '40P01', times = 1000; SELECT setval('tries', 1)");
    EXPECT_EQ(kit::writeRecords(store, std::vector<Record>{{{"2", "Bob", ""}}}), "refused for now");
    EXPECT_EQ(sql("SELECT last_value FROM tries"), "6\n");  // five tries in all

    sql("UPDATE failing SET code = '23514'; SELECT setval('tries', 1)");
    EXPECT_EQ(kit::writeRecords(store, std::vector<Record>{{{"3", "Cy", ""}}}), "refused for now");
    EXPECT_EQ(sql("SELECT last_value FROM tries"), "2\n");  // not a failure worth retrying
    EXPECT_EQ(rows(), "1|Ann|\n");
}

// Written with submission tokens, the table keeps one record of each: one posted again, or
// twice in one batch, is not written again and is given the first one's id; records without
// one are each written. A table made without the column (by fill, or an earlier version) is
// given it, UNIQUE, and keeps its rows; fill writes beside it, NULL in the column, and the
// records read back show no token.
TEST_F(PostgresStoreTest, KeepsOneRecordOfEachSubmissionToken) {
    ASSERT_EQ(open(form), std::nullopt);
    ASSERT_EQ(kit::writeRecords(store, std::vector<Record>{{{"0", "Old", ""}}}), std::nullopt);
    const std::string ann(32, 'a');
    const std::string bob(32, 'b');
    kit::RecordStore served;
    ASSERT_EQ(open(form, kit::SubmissionTokens::Kept, &served), std::nullopt);
    std::vector<kit::RecordId> ids;
    const std::vector<Record> first = {{{"1", "Ann", ""}, ann},
                                       {{"2", "Bob", ""}, bob},
                                       {{"1", "Ann", ""}, ann},
                                       {{"3", "Cy", ""}}};
    ASSERT_EQ(kit::writeRecords(served, first, &ids), std::nullopt);
    std::vector<std::int64_t> numbers;
    for (const kit::RecordId id : ids) numbers.push_back(id.number);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{2, 3, 2, 4}));
    const std::vector<Record> again = {{{"2", "Bob", ""}, bob}, {{"4", "Dan", ""}}};
    ASSERT_EQ(kit::writeRecords(served, again, &ids), std::nullopt);
    ASSERT_EQ(ids.size(), 2U);
    EXPECT_EQ(ids[0].number, 3);
    EXPECT_GT(ids[1].number, 4);
    EXPECT_EQ(served.written, 4);
    ASSERT_EQ(kit::writeRecords(store, std::vector<Record>{{{"5", "Eve", ""}}}), std::nullopt);
    std::vector<std::string> names;
    ASSERT_EQ(kit::readRecords(served,
                               [&names](kit::RecordId, const Record& record) {
                                   names.push_back(record.values[1] + record.token);
                                   return record.values.size() == 3;
                               }),
              std::nullopt);
    EXPECT_EQ(names, (std::vector<std::string>{"Old", "Ann", "Bob", "Cy", "Dan", "Eve"}));
    kit::closeRecordStore(served);
    EXPECT_EQ(sql(R"(SELECT "Name", coalesce(submission_token, '-') FROM "FORM" ORDER BY id)"),
              "Old|-\nAnn|" + ann + "\nBob|" + bob + "\nCy|-\nDan|-\nEve|-\n");
    EXPECT_EQ(sql("SELECT count(*) FROM pg_indexes WHERE tablename = 'FORM'"
                  " AND indexdef LIKE 'CREATE UNIQUE INDEX%(submission_token)'"),
              "1\n");
}

// Two stores (as of two serves) writing one token at the same time make one row: the second
// waits for the first's transaction and is given its id.
TEST_F(PostgresStoreTest, OneTokenFromTwoWritersAtOnceIsOneRow) {
    constexpr int TOKENS = 50;
    kit::RecordStore other;
    ASSERT_EQ(open(form, kit::SubmissionTokens::Kept), std::nullopt);
    ASSERT_EQ(open(form, kit::SubmissionTokens::Kept, &other), std::nullopt);
    std::vector<Record> batch;
    for (int t = 0; t < TOKENS; ++t) {
        std::string token = std::to_string(1000 + t);
        token.resize(32, 'c');
        batch.push_back({{std::to_string(t), "N" + std::to_string(t), ""}, token});
    }
    std::vector<Record> reversed(batch.rbegin(), batch.rend());
    std::vector<kit::RecordId> ours;
    std::vector<kit::RecordId> theirs;
    kit::Failure ourFailure;
    std::thread writer([&] { ourFailure = kit::writeRecords(store, batch, &ours); });
    const kit::Failure theirFailure = kit::writeRecords(other, reversed, &theirs);
    writer.join();
    kit::closeRecordStore(other);
    ASSERT_EQ(ourFailure, std::nullopt);
    ASSERT_EQ(theirFailure, std::nullopt);
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(TOKENS));
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(TOKENS));
    for (int t = 0; t < TOKENS; ++t) {
        EXPECT_EQ(ours[t].number, theirs[TOKENS - 1 - t].number) << t;
    }
    EXPECT_EQ(store.written + other.written, TOKENS);
    EXPECT_EQ(sql(R"(SELECT count(*), count(DISTINCT submission_token) FROM "FORM")"),
              std::to_string(TOKENS) + "|" + std::to_string(TOKENS) + "\n");
}

struct TableCase {
    const char* title;
    const char* create;   // the table there before
    const char* refusal;  // "" when it takes the records
};

const TableCase TABLE_CASES[] = {
    {"columns in another order and case",
     R"(CREATE TABLE "FORM" (city text, "NAME" text, number text))", ""},
    {"a column missing", R"(CREATE TABLE "FORM" (id bigint, "Number" text, "Name" text))",
     R"(table FORM has no column "City"; it has "Number", "Name")"},
    {"a column too many",
     R"(CREATE TABLE "FORM" ("Number" text, "Name" text, "City" text, "ZIP" text))",
     R"(table FORM has a column "ZIP" that the form has no field for)"},
};

// An existing table is checked as SQLite's is, with the same words, and a refused one left
// as it was; one of the labels in another order and case takes the records by name.
TEST_F(PostgresStoreTest, ChecksAnExistingTable) {
    for (const TableCase& c : TABLE_CASES) {
        SCOPED_TRACE(c.title);
        sql(std::string("DROP TABLE IF EXISTS \"FORM\"; ") + c.create);
        const std::string before = sql(R"(SELECT attname FROM pg_attribute
            WHERE attrelid = '"FORM"'::regclass AND attnum > 0 ORDER BY attnum)");
        const kit::Failure refusal = open(form);
        if (std::string(c.refusal).empty()) {
            ASSERT_EQ(refusal, std::nullopt);
            ASSERT_EQ(kit::writeRecords(store, std::vector<Record>{{{"1", "Ann", "Rome"}}}),
                      std::nullopt);
            EXPECT_EQ(sql(R"(SELECT number, "NAME", city FROM "FORM")"), "1|Ann|Rome\n");
            kit::closeRecordStore(store);
        } else {
            EXPECT_EQ(refusal, c.refusal);
        }
        EXPECT_EQ(sql(R"(SELECT attname FROM pg_attribute
            WHERE attrelid = '"FORM"'::regclass AND attnum > 0 ORDER BY attnum)"),
                  before);
    }
}

// The columns the table keeps for itself cannot be named by a label, nor can a label longer
// than PostgreSQL keeps (62 CP437 bytes, 64 in UTF-8); two labels of one column are refused
// as SQLite refuses them. Nothing is made.
TEST_F(PostgresStoreTest, RefusesLabelsNoTableCouldHold) {
    EXPECT_EQ(open(testsupport::formWithLabels({"Name", "ID"})),
              "the label \"ID\" names a column the table keeps for itself");
    EXPECT_EQ(open(testsupport::formWithLabels({"Name", "entered_at"})),
              "the label \"entered_at\" names a column the table keeps for itself");
    EXPECT_EQ(open(testsupport::formWithLabels({"Name", "NAME"})),
              "the labels \"Name\" and \"NAME\" differ only in case, as two columns of a "
              "table may not");
    const std::string longLabel = std::string(30, 'x') + "\xC4" + std::string(31, 'y');
    EXPECT_EQ(open(testsupport::formWithLabels({longLabel})),
              "the label \"" + std::string(30, 'x') + "\u2500" + std::string(31, 'y') +
                  "\" is longer than the 63 bytes PostgreSQL keeps of a column's name");
    EXPECT_EQ(sql("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0\n");
}

// A server that went away: the write that finds the connection lost tries a new one at once
// and fails with libpq's reason; later writes try again, not more often than the backoff
// lets them, and write once the server is back.
TEST_F(PostgresStoreTest, ConnectsAgainAfterTheServerCameBack) {
    ASSERT_EQ(open(form), std::nullopt);
    ASSERT_EQ(kit::writeRecords(store, std::vector<Record>{{{"1", "Ann", ""}}}), std::nullopt);
    ASSERT_EQ(testsupport::stopServer(*cluster, "immediate").exitStatus, 0);
    const kit::Failure lost = kit::writeRecords(store, std::vector<Record>{{{"2", "Bob", ""}}});
    ASSERT_TRUE(lost);
    EXPECT_EQ(*lost, "cannot connect: No such file or directory");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(kit::writeRecords(store, std::vector<Record>{{{"2", "Bob", ""}}}), lost);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    ASSERT_EQ(testsupport::restartServer(*cluster).exitStatus, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(kit::writeRecords(store, std::vector<Record>{{{"2", "Bob", ""}}}), std::nullopt);
    EXPECT_EQ(store.written, 2);
    EXPECT_EQ(rows(), "1|Ann|\n2|Bob|\n");
}

namespace finder {

// Values that SQL pasted as text would misread, and letters whose case only Unicode folds.
const std::vector<Record> ROWS = {
    {{"O'Brien", "10"}},   {{"50% off", "25.5"}}, {{"a_b", "50"}},   {{"MÜLLER", ""}},
    {{"say \"hi\"", "7"}}, {{"a\\b", "-3"}},      {{"ŁÓDŹ", "100"}}, {{"", "abc"}},
    {{"Müller", "50"}},    {{"Straße", "9.99"}},  {{"ΟΔΟΣ", "1"}},
};

class PostgresFinderTest : public PostgresStoreTest {
protected:
    forms::Form club = testsupport::formWithLabels({"Name", "Amount"});
    PostgresFinderTest() { club.fields[1].numeric = true; }

    std::vector<std::int64_t> found(const kit::RecordQuery& query, const kit::RecordPage& page = {},
                                    kit::RecordStore* from = nullptr) {
        std::vector<std::int64_t> ids;
        EXPECT_EQ(kit::findRecords(from != nullptr ? *from : store, query, page,
                                   [&ids](kit::RecordId id, const Record&) {
                                       ids.push_back(id.number);
                                       return true;
                                   }),
                  std::nullopt);
        return ids;
    }
    Record recordOf(std::int64_t id) {
        Record shown;
        kit::RecordQuery query;
        EXPECT_EQ(kit::addCriterion(query, std::nullopt, {}, std::to_string(id)), std::nullopt);
        EXPECT_EQ(kit::findRecords(store, query, {},
                                   [&shown](kit::RecordId, const Record& record) {
                                       shown = record;
                                       return false;
                                   }),
                  std::nullopt);
        return shown;
    }
};

// One statement with bound values finds what the same criteria find in C++; ~part is blind
// to case for all of Unicode (Müller and MÜLLER, ŁÓDŹ, Straße and STRASSE, final sigma).
TEST_F(PostgresFinderTest, FindsAsTheCriteriaInCpp) {
    ASSERT_EQ(open(club), std::nullopt);
    ASSERT_EQ(kit::writeRecords(store, ROWS), std::nullopt);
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
        {0, "~MÜLLER", {4, 9}},
        {0, "~łódź", {7}},
        {0, "~strasse", {10}},
        {0, "~οδος", {11}},
        {0, "~\"hi\"", {5}},
        {0, "~\\", {6}},
        {0, "=", {8}},
        {0, "O'Brien,ŁÓDŹ", {1, 7}},
        {1, "10..50", {1, 2, 3, 9}},
        {1, "..0", {6}},
        {1, "50", {3, 9}},
        {0, "'; DROP TABLE \"FORM\"; --", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.criterion);
        kit::RecordQuery query;
        ASSERT_EQ(kit::addCriterion(query, test.field, kit::criterionField(club, test.field),
                                    test.criterion),
                  std::nullopt);
        EXPECT_EQ(found(query), test.ids);
        std::vector<std::int64_t> inCpp;
        for (std::size_t i = 0; i < ROWS.size(); ++i) {
            const auto id = static_cast<std::int64_t>(i + 1);
            if (kit::queryHolds(query, id, ROWS[i])) inCpp.push_back(id);
        }
        EXPECT_EQ(inCpp, test.ids);
        std::int64_t count = -1;
        ASSERT_EQ(kit::countRecords(store, query, count), std::nullopt);
        EXPECT_EQ(count, static_cast<std::int64_t>(test.ids.size()));
    }
    kit::RecordQuery amounts;  // 1, 2, 3, 5, 7, 9, 10, 11
    ASSERT_EQ(kit::addCriterion(amounts, 1, {true}, "0.."), std::nullopt);
    using From = kit::RecordPage::From;
    using Ids = std::vector<std::int64_t>;
    EXPECT_EQ(found(amounts, {From::First, {}, 3}), (Ids{1, 2, 3}));
    EXPECT_EQ(found(amounts, {From::After, {3}, 3}), (Ids{5, 7, 9}));
    EXPECT_EQ(found(amounts, {From::After, {10}, 3}), (Ids{11}));
    EXPECT_EQ(found(amounts, {From::After, {11}, 3}), (Ids{}));
    EXPECT_EQ(found(amounts, {From::Last, {}, 2}), (Ids{11, 10}));
    EXPECT_EQ(found(amounts, {From::Before, {5}, 5}), (Ids{3, 2, 1}));
    EXPECT_EQ(sql(R"(SELECT count(*) FROM "FORM")"), "11\n");
}

// A change or delete applies only while the record is as shown (NULL-safe), keeps what it
// replaced in FORM_changes in the same transaction, and one refused shows the record as it
// is now; two stores on one database, one deleting what the other changes.
TEST_F(PostgresFinderTest, ChangesOnlyAsShownAndKeepsOld) {
    ASSERT_EQ(open(club), std::nullopt);
    ASSERT_EQ(kit::writeRecords(store, ROWS), std::nullopt);
    sql(R"(UPDATE "FORM" SET "Amount" = NULL WHERE id = 4)");
    const Record shown = recordOf(1);
    ASSERT_EQ(shown.values, (std::vector<std::string>{"O'Brien", "10"}));
    EXPECT_EQ(kit::changeRecord(store, {1}, shown, Record{{"O'Brien", "12"}}).failure,
              std::nullopt);
    const kit::ChangeResult stale = kit::changeRecord(store, {1}, shown, Record{{"X", "1"}});
    EXPECT_TRUE(stale.changedMeanwhile);
    EXPECT_EQ(stale.failure, std::string(kit::CHANGED_MEANWHILE));
    ASSERT_TRUE(stale.now);
    EXPECT_EQ(stale.now->values, (std::vector<std::string>{"O'Brien", "12"}));
    EXPECT_TRUE(kit::deleteRecord(store, {1}, shown).changedMeanwhile);

    // The NULL shown empty is taken as shown.
    EXPECT_EQ(kit::changeRecord(store, {4}, recordOf(4), Record{{"MÜLLER", "3"}}).failure,
              std::nullopt);

    kit::RecordStore other;
    kit::OutputChoice choice;
    choice.path = testsupport::socketAddress(*cluster, database);
    choice.format = "postgresql";
    choice.table = "FORM";
    ASSERT_EQ(kit::openRecordStore(other, choice, club, kit::StoreAccess::Write), std::nullopt);
    const Record third = recordOf(3);
    EXPECT_EQ(kit::deleteRecord(other, {3}, third).failure, std::nullopt);
    const kit::ChangeResult gone = kit::changeRecord(store, {3}, third, Record{{"a", "1"}});
    EXPECT_TRUE(gone.changedMeanwhile);
    EXPECT_EQ(gone.failure, std::string(kit::DELETED_MEANWHILE));
    EXPECT_FALSE(gone.now);
    kit::closeRecordStore(other);
    EXPECT_EQ(sql(R"(SELECT id, "Name", "Amount" FROM "FORM" WHERE id IN (1, 3, 4) ORDER BY id)"),
              "1|O'Brien|12\n4|MÜLLER|3\n");
    EXPECT_EQ(
        sql(R"(SELECT id, kind, old_values, time <= now() FROM "FORM_changes" ORDER BY time)"),
        "1|change|{\"Name\":\"O'Brien\",\"Amount\":\"10\"}|t\n"
        "4|change|{\"Name\":\"MÜLLER\",\"Amount\":\"\"}|t\n"
        "3|delete|{\"Name\":\"a_b\",\"Amount\":\"50\"}|t\n");
    // Read back by the store as SQLite's log is: oldest first, the time UTC to the millisecond.
    std::string kept;
    ASSERT_EQ(kit::readRecordChanges(store,
                                     [&kept](const kit::RecordChange& change) {
                                         EXPECT_EQ(change.time.size(), 24U) << change.time;
                                         EXPECT_EQ(change.time[10], 'T') << change.time;
                                         EXPECT_TRUE(change.time.ends_with('Z')) << change.time;
                                         kept += std::to_string(change.id) + "|" + change.kind +
                                                 "|" + change.oldValues + "\n";
                                         return true;
                                     }),
              std::nullopt);
    EXPECT_EQ(kept,
              "1|change|{\"Name\":\"O'Brien\",\"Amount\":\"10\"}\n"
              "4|change|{\"Name\":\"MÜLLER\",\"Amount\":\"\"}\n"
              "3|delete|{\"Name\":\"a_b\",\"Amount\":\"50\"}\n");
}

// Typed columns found and changed as they read back: a NULL is empty, a decimal its text.
TEST_F(PostgresFinderTest, FindsAndChangesTypedColumns) {
    ASSERT_EQ(open(typedForm()), std::nullopt);
    const std::vector<Record> batch = {{{"Ann", "3", "25.5", "1", "3", "2010", "A"}},
                                       {{"Bob", "", "", "", "", "", ""}}};
    ASSERT_EQ(kit::writeRecords(store, batch), std::nullopt);
    const forms::Form form = typedForm();
    kit::RecordQuery empty;
    ASSERT_EQ(kit::addCriterion(empty, 1, kit::criterionField(form, 1), "="), std::nullopt);
    EXPECT_EQ(found(empty), (std::vector<std::int64_t>{2}));
    kit::RecordQuery amount;
    ASSERT_EQ(kit::addCriterion(amount, 2, {true}, "20..30"), std::nullopt);
    EXPECT_EQ(found(amount), (std::vector<std::int64_t>{1}));
    for (const auto& [place, criterion] : {std::pair<std::size_t, std::string>{2, "25.5"},
                                           {3, "01.03.2010"},
                                           {3, "2010-01-01..2010-12-31"}}) {
        kit::RecordQuery query;
        ASSERT_EQ(kit::addCriterion(query, place, kit::criterionField(form, place), criterion),
                  std::nullopt);
        EXPECT_EQ(found(query), (std::vector<std::int64_t>{1})) << criterion;
    }
    const Record shown = recordOf(2);
    ASSERT_EQ(shown.values, (std::vector<std::string>{"Bob", "", "", "", ""}));
    EXPECT_EQ(kit::changeRecord(store, {2}, shown, Record{{"Bob", "4", "1.25", "2011-12-31", ""}})
                  .failure,
              std::nullopt);
    EXPECT_EQ(sql(R"(SELECT count, amount, since, kind IS NULL FROM "FORM" WHERE id = 2)"),
              "4|1.25|2011-12-31|t\n");
}

}  // namespace finder
}  // namespace
