// scrkit fill -o FILE.db: records keyed through a pipe or a terminal into a table of an SQLite
// database, read back with SQLite's own C library.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/key_bytes.h"
#include "tests/support/labelled_form_files.h"
#include "tests/support/process_run.h"
#include "tests/support/small_disk.h"
#include "tests/support/sqlite_rows.h"
#include "tests/support/terminal_session.h"

namespace {

using testsupport::directoryContents;
using testsupport::ESC;
using testsupport::executeSql;
using testsupport::F10;
using testsupport::HOME;
using testsupport::LabelledField;
using testsupport::queryRows;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::TAB;
using testsupport::writeFileBytes;
using Rows = testsupport::SqlRows;

// F10 as a terminal sends it.
constexpr std::string_view TERMINAL_F10 = "\x1b[21~";

// FORM: "Number" (numeric, necessary, default 42), "Name" (necessary) and "City" (default
// Paris).
const std::vector<LabelledField> FORM_FIELDS = {{"Number", 5, true, true, "42"},
                                                {"Name", 12, false, true, ""},
                                                {"City", 8, false, false, "Paris"}};

// The keys of a record of FORM with this name, and the row it makes.
std::string recordKeys(const std::string& name) {
    return TAB + name + F10;
}
std::vector<std::string> recordRow(const std::string& name) {
    return {"42", name, "Paris"};
}

const std::string ALL_ROWS = "SELECT Number, Name, City FROM FORM ORDER BY rowid";

class FillSqliteTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    std::filesystem::path database = scratch.path / "customers.db";
    void SetUp() override { testsupport::writeLabelledForm(scratch.path, "FORM", FORM_FIELDS); }

    RunResult fill(const std::string& keys, std::vector<std::string> options,
                   const std::string& form = "FORM") {
        options.insert(options.begin(), "fill");
        options.push_back(form);
        return testsupport::runProgram({SCRKIT_PATH, options, keys, scratch.path});
    }
};

enum class Kind { Sqlite, Csv, JsonLines };

struct FormatCase {
    const char* title;
    std::vector<std::string> options;
    const char* file;
    Kind kind;
};

const FormatCase FORMAT_CASES[] = {
    {".db", {"-o", "customers.db"}, "customers.db", Kind::Sqlite},
    {".SQLITE in capitals", {"-o", "C.SQLITE"}, "C.SQLITE", Kind::Sqlite},
    {".sqlite3", {"-o", "c.sqlite3"}, "c.sqlite3", Kind::Sqlite},
    {"--format names it", {"--format=sqlite", "-o", "records"}, "records", Kind::Sqlite},
    {".csv", {"-o", "c.csv"}, "c.csv", Kind::Csv},
    {"--format over .db", {"--format", "jsonl", "-o", "c.db"}, "c.db", Kind::JsonLines},
    {"--csv over .sqlite", {"--csv", "-o", "c.sqlite"}, "c.sqlite", Kind::Csv},
    {"no extension", {"-o", "records"}, "records", Kind::JsonLines},
};

// Two records through a pipe: the file's name or --format chooses the format; a database
// gets a new table named after the form, a TEXT column a label, a row a record in order,
// each value the text the JSON record holds ("007" stays "007", é in UTF-8, no trailing
// blanks).
TEST_F(FillSqliteTest, WritesEachFormatTheNameOrFormatAsksFor) {
    const std::string keys = HOME + "007" + TAB + "Ann\x82  " + F10 + recordKeys("Bob") + ESC;
    for (const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> options = c.options;
        options.insert(options.begin(), "--repeat");
        const RunResult result = fill(keys, options, (scratch.path / "FORM").string());
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "2 records written to " + std::string(c.file) + "\n");
        EXPECT_EQ(result.exitStatus, 0);
        const std::filesystem::path file = scratch.path / c.file;
        switch (c.kind) {
            case Kind::Sqlite:
                EXPECT_EQ(queryRows(file, "SELECT name, type FROM pragma_table_info('FORM')"),
                          (Rows{{"Number", "TEXT"}, {"Name", "TEXT"}, {"City", "TEXT"}}));
                EXPECT_EQ(queryRows(file, ALL_ROWS),
                          (Rows{{"007", "Ann\xC3\xA9", "Paris"}, recordRow("Bob")}));
                EXPECT_EQ(queryRows(file,
                                    "SELECT DISTINCT typeof(Number) || typeof(Name) || "
                                    "typeof(City) FROM FORM"),
                          (Rows{{"texttexttext"}}));
                EXPECT_EQ(queryRows(file, "PRAGMA journal_mode"), (Rows{{"wal"}}));
                break;
            case Kind::Csv:
                EXPECT_EQ(readFileBytes(file),
                          "Number,Name,City\r\n007,Ann\xC3\xA9,Paris\r\n42,Bob,Paris\r\n");
                break;
            case Kind::JsonLines:
                EXPECT_EQ(readFileBytes(file),
                          "{\"Number\":\"007\",\"Name\":\"Ann\xC3\xA9\",\"City\":\"Paris\"}\n"
                          "{\"Number\":\"42\",\"Name\":\"Bob\",\"City\":\"Paris\"}\n");
                break;
        }
        std::filesystem::remove(file);
    }
}

// An existing table takes the records by column name, whatever the order and the case of
// its columns; the database's other tables stay as they were.
TEST_F(FillSqliteTest, FillsATableWithItsColumnsInAnotherOrder) {
    ASSERT_EQ(executeSql(database,
                         "CREATE TABLE form (city TEXT, NAME TEXT, number TEXT);"
                         "INSERT INTO form VALUES ('Rome', 'Old', '1');"
                         "CREATE TABLE Other (x); INSERT INTO Other VALUES ('kept')"),
              "");
    const RunResult result =
        fill(recordKeys("Ann") + recordKeys("Bob") + ESC, {"--repeat", "-o", "customers.db"});
    EXPECT_EQ(result.err, "2 records written to customers.db\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(queryRows(database, ALL_ROWS),
              (Rows{{"1", "Old", "Rome"}, recordRow("Ann"), recordRow("Bob")}));
    EXPECT_EQ(queryRows(database, "SELECT * FROM Other"), (Rows{{"kept"}}));
}

// With standard error closed the database must not take its place: the count line would
// land in it.
TEST_F(FillSqliteTest, ClosedStandardErrorKeepsTheDatabaseWhole) {
    testsupport::RunRequest request{SCRKIT_PATH,
                                    {"fill", "--repeat", "-o", "customers.db", "FORM"},
                                    recordKeys("Ann") + recordKeys("Bob") + ESC,
                                    scratch.path};
    request.closedDescriptors = {2};
    EXPECT_EQ(testsupport::runProgram(request).exitStatus, 0);
    EXPECT_EQ(queryRows(database, "PRAGMA integrity_check"), (Rows{{"ok"}}));
    EXPECT_EQ(queryRows(database, ALL_ROWS), (Rows{recordRow("Ann"), recordRow("Bob")}));
}

// An SQLite output needs a file; --table names a table of one. Nothing is made.
TEST_F(FillSqliteTest, RefusesSqliteOptionsWithoutADatabase) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--format=sqlite"}, "--format=sqlite needs -o FILE"},
        {{"--table", "T"}, "--table needs -o FILE"},
        {{"--table=T", "-o", "x.jsonl"},
         "--table is for a database (.db, .sqlite, .sqlite3, --format=sqlite, postgresql://, "
         "postgres:// or --format=postgresql)"},
        {{"--csv", "--format=sqlite", "-o", "x.db"}, "--csv and --format=sqlite name two formats"},
        {{"--format=sql", "-o", "x.db"},
         "--format takes jsonl, csv, sqlite or postgresql, not 'sql'"},
    };
    const auto before = directoryContents(scratch.path);
    for (const auto& [options, message] : cases) {
        const RunResult result = fill(recordKeys("Ann"), options);
        EXPECT_EQ(result.err, "scrkit: " + message + "\nscrkit: try 'scrkit fill --help'\n");
        EXPECT_EQ(result.exitStatus, 2);
    }
    EXPECT_EQ(directoryContents(scratch.path), before);
    const RunResult help = fill("", {"--help"});
    EXPECT_NE(help.out.find("--format=FORMAT  jsonl, csv, sqlite or postgresql"),
              std::string::npos);
    EXPECT_NE(help.out.find("--table=NAME"), std::string::npos);
}

// A record the table refuses (a UNIQUE column, its message too long for the box as it is)
// stays on the form, to be discarded; the session goes on.
TEST_F(FillSqliteTest, KeepsARecordTheTableRefusesOnTheForm) {
    ASSERT_EQ(executeSql(database, "CREATE TABLE FORM (Number TEXT, Name TEXT UNIQUE, City TEXT)"),
              "");
    const RunResult result = fill(recordKeys("Ann") + recordKeys("Ann") + " " + ESC + "y" + ESC,
                                  {"--repeat", "-o", "customers.db"});
    // With no terminal, the failed-write box is told on standard error too.
    EXPECT_EQ(result.err,
              "scrkit: FORM: The record was not written: customers.db: UNIQUE constraint "
              "failed: FORM...\n1 record written to customers.db\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(queryRows(database, ALL_ROWS), (Rows{recordRow("Ann")}));
}

struct RefusalCase {
    const char* title;
    const char* sql;     // makes the database, when set
    const char* bytes;   // else the file's content
    const char* format;  // --format, when set
    const char* form;
    std::string err;
};

const std::vector<LabelledField> CASE_FIELDS = {{"Name", 12, false, false, ""},
                                                {"NAME", 12, false, false, ""}};

const RefusalCase REFUSAL_CASES[] = {
    {"a table with other columns",
     "CREATE TABLE FORM (Number TEXT, Name TEXT, Zip TEXT); INSERT INTO FORM VALUES (1, 2, 3)",
     nullptr, nullptr, "FORM",
     "scrkit: customers.db: table FORM has no column \"City\"; it has \"Number\", \"Name\", "
     "\"Zip\"\n"},
    {"CSV named .db", nullptr, "Number,Name,City\r\n42,Ann,Paris\r\n", nullptr, "FORM",
     "scrkit: customers.db: file is not a database\n"},
    {"JSON Lines as --format=sqlite", nullptr, "{\"Number\":\"42\"}\n", "sqlite", "FORM",
     "scrkit: customers.db: file is not a database\n"},
    {"labels that differ only in case", nullptr, nullptr, nullptr, "CASES",
     "scrkit: customers.db: the labels \"Name\" and \"NAME\" differ only in case, as two "
     "columns of a table may not\n"},
};

// Refused before the form is shown (no key is read, so the keys do not end early), status
// 1, and every file as it was: no table, no -wal or -shm file made.
TEST_F(FillSqliteTest, RefusesAnotherTableOrFileUntouched) {
    testsupport::writeLabelledForm(scratch.path, "CASES", CASE_FIELDS);
    for (const RefusalCase& c : REFUSAL_CASES) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(database);
        if (c.sql != nullptr) {
            ASSERT_EQ(executeSql(database, c.sql), "");
        }
        if (c.bytes != nullptr) writeFileBytes(database, c.bytes);
        std::vector<std::string> options = {"-o", "customers.db"};
        if (c.format != nullptr) options.push_back(std::string("--format=") + c.format);
        const auto before = directoryContents(scratch.path);
        const RunResult result = fill(recordKeys("Ann"), options, c.form);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(directoryContents(scratch.path), before);
    }
}

// Labels and values that would be SQL if pasted into it are names and texts; so is a table
// named by --table. CP437 labels and values are UTF-8 in the database.
TEST_F(FillSqliteTest, StoresQuotesAndSemicolonsAsPlainText) {
    std::vector<LabelledField> fields;
    for (const char* label : {"Na\"me", "a;b", "\"); DROP TABLE FORM; --", "Caf\x82"}) {
        fields.push_back({label, 30, false, false, ""});
    }
    testsupport::writeLabelledForm(scratch.path, "INJECT", fields);
    ASSERT_EQ(executeSql(database, "CREATE TABLE FORM (x); INSERT INTO FORM VALUES ('kept')"), "");
    const std::vector<std::string> values = {"'); DROP TABLE FORM; --", "\"; DELETE FROM FORM",
                                             "\"); DROP TABLE FORM; --", "cr\x8Ame; --"};
    const std::string keys = values[0] + TAB + values[1] + TAB + values[2] + TAB + values[3] + F10;
    const std::string table = "x\"); DROP TABLE FORM; --";
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-o", "customers.db"},
          std::vector<std::string>{"-o", "customers.db", "--table", table}}) {
        const RunResult result = fill(keys, options, "INJECT");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitStatus, 0);
    }
    EXPECT_EQ(queryRows(database, "SELECT name FROM sqlite_schema ORDER BY name"),
              (Rows{{"FORM"}, {"INJECT"}, {table}}));
    EXPECT_EQ(queryRows(database, "SELECT * FROM FORM"), (Rows{{"kept"}}));
    const Rows labels = {{"Na\"me"}, {"a;b"}, {"\"); DROP TABLE FORM; --"}, {"Caf\xC3\xA9"}};
    const Rows row = {{values[0], values[1], values[2], "cr\xC3\xA8me; --"}};
    EXPECT_EQ(queryRows(database, "SELECT name FROM pragma_table_info('INJECT')"), labels);
    EXPECT_EQ(queryRows(database, "SELECT * FROM INJECT"), row);
    EXPECT_EQ(
        queryRows(database, "SELECT name FROM pragma_table_info('x\"); DROP TABLE FORM; --')"),
        labels);
    EXPECT_EQ(queryRows(database, "SELECT * FROM \"x\"\"); DROP TABLE FORM; --\""), row);
}

// What scrkit says to an ordinary user: the superuser writes read-only files, so it then
// runs as the user nobody.
RunResult runAsOrdinaryUser(const std::filesystem::path& directory,
                            std::vector<std::string> words) {
    if (::geteuid() != 0) {
        return testsupport::runProgram({SCRKIT_PATH, words, recordKeys("Ann"), directory});
    }
    words.insert(words.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", SCRKIT_PATH});
    return testsupport::runProgram({"/usr/bin/setpriv", words, recordKeys("Ann"), directory});
}

RunResult fillAsOrdinaryUser(const std::filesystem::path& directory,
                             const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"fill"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runAsOrdinaryUser(directory, words);
}

TEST_F(FillSqliteTest, RefusesAReadOnlyDatabaseBeforeTheForm) {
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "no setpriv to drop root";
    }
    const std::filesystem::path closed = scratch.path / "closed";
    std::filesystem::create_directory(closed);
    ASSERT_EQ(executeSql(database, "CREATE TABLE FORM (Number, Name, City)"), "");
    ::chmod(database.c_str(), 0444);
    ::chmod(closed.c_str(), 0555);
    ::chmod(scratch.path.c_str(), 0755);
    const std::pair<std::string, std::string> cases[] = {
        {"customers.db", "scrkit: customers.db: the database is read-only\n"},
        {"closed/new.db", "scrkit: closed/new.db: Permission denied\n"},
    };
    for (const auto& [file, err] : cases) {
        SCOPED_TRACE(file);
        const auto before = directoryContents(scratch.path);
        const RunResult result = fillAsOrdinaryUser(scratch.path, {"-o", file, "FORM"});
        EXPECT_EQ(result.err, err);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(directoryContents(scratch.path), before);
    }
}

// serve refuses a read-only database as fill does, before it opens its port: it never says
// it is serving, and nothing is made beside the database.
TEST_F(FillSqliteTest, ServeRefusesAReadOnlyDatabaseFirst) {
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "no setpriv to drop root";
    }
    const std::filesystem::path server =
        std::filesystem::path(SCRKIT_PATH).parent_path() / "scrkit-serve";
    if (::access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "built without scrkit serve";
    if (::geteuid() == 0 &&
        testsupport::runProgram({"/usr/bin/setpriv",
                                 {"--reuid=65534", "--regid=65534", "--clear-groups",
                                  "/usr/bin/test", "-x", server.string()},
                                 "",
                                 scratch.path})
                .exitStatus != 0) {
        GTEST_SKIP() << "the ordinary user cannot reach " << server;
    }
    ASSERT_EQ(executeSql(database, "CREATE TABLE FORM (Number, Name, City)"), "");
    ::chmod(database.c_str(), 0444);
    ::chmod(scratch.path.c_str(), 0755);
    const auto before = directoryContents(scratch.path);
    const RunResult result = runAsOrdinaryUser(
        scratch.path, {"serve", "--listen", "127.0.0.1:0", "-o", "customers.db", "FORM"});
    EXPECT_EQ(result.err, "scrkit: customers.db: the database is read-only\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(directoryContents(scratch.path), before);
}

// Starts scrkit fill -o FILE FORM on a terminal and waits until the form is shown.
void startFill(testsupport::TerminalSession& session, const std::filesystem::path& directory,
               const std::string& file) {
    testsupport::startSession(session, {SCRKIT_PATH, {"fill", "-o", file, "FORM"}, directory});
    ASSERT_TRUE(testsupport::waitForText(session, 2, 3, "Number : 42___"))
        << testsupport::shownRow(session, 2);
}

// Waits until the failed-write box on row 6 shows one of the messages; returns the row.
std::string waitForBox(testsupport::TerminalSession& session,
                       const std::vector<std::string>& messages,
                       std::chrono::milliseconds timeout) {
    testsupport::waitUntil(
        session,
        [&] {
            const std::string row = testsupport::shownRow(session, 6);
            return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
                return row.find(m) != std::string::npos;
            });
        },
        timeout);
    return testsupport::shownRow(session, 6);
}

// A record keyed on the terminal meets the failure that makes it wait: the box tells it,
// the record stays on the form, and once the cause is gone F10 writes it.
void expectBoxThenWritten(testsupport::TerminalSession& session,
                          const std::vector<std::string>& messages,
                          std::chrono::milliseconds timeout, const std::function<void()>& cure,
                          const std::filesystem::path& database) {
    testsupport::typeKeys(session, "\tAnn");
    testsupport::typeKeys(session, TERMINAL_F10);
    const std::string box = waitForBox(session, messages, timeout);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return box.find(m) != std::string::npos;
    })) << box;
    cure();
    testsupport::typeKeys(session, " ");  // closes the box
    EXPECT_TRUE(testsupport::waitForText(session, 3, 3, "Name : Ann_________"))
        << testsupport::shownRow(session, 3);
    testsupport::typeKeys(session, TERMINAL_F10);
    EXPECT_EQ(testsupport::waitForExit(session), 0);
    EXPECT_EQ(queryRows(database, ALL_ROWS), (Rows{recordRow("Ann")}));
    EXPECT_EQ(queryRows(database, "PRAGMA integrity_check"), (Rows{{"ok"}}));
}

// The disk fills up once the form is shown: the box gives SQLite's words after the file's
// name (its last part, the whole path being too long for the box).
TEST_F(FillSqliteTest, ShowsTheBoxAndKeepsTheRecordOnAFullDisk) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    const testsupport::SmallDisk disk("64k");
    if (disk.mountError != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.mountError);
    }
    const std::filesystem::path file = std::filesystem::path(disk.path) / "customers.db";
    testsupport::TerminalSession session;
    startFill(session, scratch.path, file.string());
    testsupport::fillDisk(disk.path);
    const std::string failed = "The record was not written: customers.db: ";
    expectBoxThenWritten(
        session, {failed + "database or disk is full.", failed + "disk I/O error."},
        std::chrono::seconds(5), [&] { std::filesystem::remove(disk.path + "/filler"); }, file);
}

// Another process holds the write lock past the busy timeout of 5 seconds.
TEST_F(FillSqliteTest, ShowsTheBoxWhileAnotherHoldsTheWriteLock) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    testsupport::TerminalSession session;
    startFill(session, scratch.path, "customers.db");
    testsupport::SqlConnection other(database);
    ASSERT_EQ(other.run("BEGIN IMMEDIATE"), "");
    expectBoxThenWritten(
        session, {"The record was not written: customers.db: database is locked."},
        std::chrono::seconds(10), [&] { other.run("ROLLBACK"); }, database);
}

// Keys for that many records of FORM, named "<prefix> 1" on, then Esc on the fresh form.
std::string keysForRecords(const std::string& prefix, int count) {
    std::string keys;
    for (int i = 1; i <= count; ++i) keys += recordKeys(prefix + " " + std::to_string(i));
    return keys + ESC;
}

// The names that start with the prefix, in the order of the rows.
std::vector<std::string> namesWith(const Rows& rows, const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::vector<std::string>& row : rows) {
        if (row.size() == 3 && row[1].starts_with(prefix)) names.push_back(row[1]);
    }
    return names;
}

std::vector<std::string> numberedNames(const std::string& prefix, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= count; ++i) names.push_back(prefix + " " + std::to_string(i));
    return names;
}

// Two processes key 200 records each into one new table at once: both make it, and every
// record arrives whole, each process's in the order keyed.
TEST_F(FillSqliteTest, TwoProcessesKeyIntoOneTableAtOnce) {
    constexpr int RECORDS = 200;
    RunResult results[2];
    std::vector<std::thread> writers;
    for (const int writer : {0, 1}) {
        writers.emplace_back([&, writer] {
            testsupport::RunRequest request{SCRKIT_PATH,
                                            {"fill", "--repeat", "-o", "customers.db", "FORM"},
                                            keysForRecords(writer == 0 ? "A" : "B", RECORDS),
                                            scratch.path};
            request.timeout = std::chrono::seconds(60);
            results[writer] = testsupport::runProgram(request);
        });
    }
    for (std::thread& writer : writers) writer.join();
    for (const RunResult& result : results) {
        EXPECT_EQ(result.err, "200 records written to customers.db\n");
        EXPECT_EQ(result.exitStatus, 0);
    }
    const Rows rows = queryRows(database, ALL_ROWS);
    EXPECT_EQ(rows.size(), 2u * RECORDS);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::vector<std::string>& row) {
                                return row.size() == 3 && row[0] == "42" && row[2] == "Paris";
                            }),
              2 * RECORDS);
    EXPECT_EQ(namesWith(rows, "A "), numberedNames("A", RECORDS));
    EXPECT_EQ(namesWith(rows, "B "), numberedNames("B", RECORDS));
}

// The records a reader of the database sees while fill runs: the most it has seen.
struct CommittedRecords {
    std::atomic<bool> stop = false;
    std::atomic<long> seen = 0;
};

void watchCommittedRecords(const std::filesystem::path& database, CommittedRecords& watch) {
    while (!watch.stop) {
        if (std::filesystem::exists(database)) {
            const Rows count = queryRows(database, "SELECT count(*) FROM FORM");
            if (count.size() == 1 &&
                count[0][0].find_first_not_of("0123456789") == std::string::npos) {
                watch.seen = std::max(watch.seen.load(), std::stol(count[0][0]));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// SIGKILL at a random moment of a piped --repeat session: the database is sound and its
// table holds the first records keyed, each whole, and at least every one a reader had
// seen committed before.
TEST_F(FillSqliteTest, SigkillLeavesTheCommittedRecordsInOrder) {
    constexpr int RUNS = 5;
    constexpr int RECORDS = 200000;  // more than a run has time to key, even on tmpfs
    const std::string keys = keysForRecords("C", RECORDS);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(10, 1200);
    for (int run = 0; run < RUNS; ++run) {
        std::filesystem::remove(database);
        std::filesystem::remove(database.string() + "-wal");
        std::filesystem::remove(database.string() + "-shm");
        testsupport::RunRequest request{
            SCRKIT_PATH, {"fill", "--repeat", "-o", "customers.db", "FORM"}, keys, scratch.path};
        request.timeout = std::chrono::milliseconds(killAfterMs(random));
        SCOPED_TRACE("killed after " + std::to_string(request.timeout.count()) + " ms");
        CommittedRecords watch;
        std::thread reader(watchCommittedRecords, database, std::ref(watch));
        const RunResult result = testsupport::runProgram(request);
        watch.stop = true;
        reader.join();
        EXPECT_EQ(result.signal, SIGKILL);
        if (!std::filesystem::exists(database)) {
            EXPECT_EQ(watch.seen, 0);
            continue;
        }
        EXPECT_EQ(queryRows(database, "PRAGMA integrity_check"), (Rows{{"ok"}}));
        const Rows tables = queryRows(database, "SELECT name FROM sqlite_schema");
        if (tables.empty()) continue;  // killed before the table was made
        const Rows rows = queryRows(database, ALL_ROWS);
        Rows keyed;
        for (std::size_t i = 1; i <= rows.size(); ++i) {
            keyed.push_back(recordRow("C " + std::to_string(i)));
        }
        EXPECT_EQ(rows, keyed);
        EXPECT_GE(static_cast<long>(rows.size()), watch.seen.load());
    }
}

}  // namespace
