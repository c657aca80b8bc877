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

    kit::Failure open(const forms::Form& withLabels) {
        kit::OutputChoice choice;
        choice.path = testsupport::socketAddress(*cluster, database);
        choice.format = "postgresql";
        choice.table = "FORM";
        return kit::openRecordStore(store, choice, withLabels, kit::StoreAccess::Write);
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

}  // namespace
