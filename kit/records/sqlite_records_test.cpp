/*
 * Runs the record table against real SQLite files in a scratch directory and checks both the words
 * a call returns and what the file holds afterwards. The usual path is to prepare a database with
 * plain SQL where a case needs one, open it, insert, and read the rows back through a separate
 * query helper, so that the result does not rest on the code under test alone. Cases on the
 * fixture share its path and connection, and close the connection before they open another table
 * on it. The later cases go through the store functions, which add CP437 text, typed fields and
 * submission tokens.
 */
#include "kit/records/sqlite_records.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/labelled_form.h"
#include "tests/support/process_run.h"
#include "tests/support/sqlite_rows.h"

namespace kit {
namespace {

using testsupport::directoryContents;
using testsupport::formWithLabels;
using testsupport::queryRows;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;
using Rows = testsupport::SqlRows;

// Values are given to the inserts in this order, so in {"Ann", "Oslo", "007"} the "007" belongs to
// Terms wherever that column stands in the table.
const std::vector<std::string> LABELS = {"Name", "City", "Terms"};

// What a call said: its failure, or "" when it did not fail.
std::string said(const Failure& failure) {
    // A failure with empty words would look like success here, so the cases compare with the full
    // reason wherever they can.
    return failure.value_or("");
}

// The records get values only and no submission token, so none of them can count as a repeat of
// another.
std::vector<Record> records(const Rows& rows) {
    std::vector<Record> made;
    for (const std::vector<std::string>& row : rows) made.push_back(Record{row});
    return made;
}
// Serves as a busy timeout where the lock is not given up during the wait, to fail quickly, and as
// the time a writer keeps its lock, where it must stay far below the default of 5000.
constexpr int SHORT_WAIT_MS = 100;

// Runs SQL on the database through a connection of its own, as another program would.
void execute(const std::filesystem::path& path, const std::string& sql) {
    EXPECT_EQ(testsupport::executeSql(path, sql), "");
}

// The order of the members matters: path is built from scratch, and the destructor's body closes
// the connection before scratch itself is destroyed.
struct SqliteRecordsTest : ::testing::Test {
    ScratchDirectory scratch;
    std::filesystem::path path = scratch.path / "customers.db";
    RecordDatabase database;

    // Also runs after a case that closed the database itself or had its open refused; closing does
    // nothing when none is open.
    ~SqliteRecordsTest() override { closeRecordDatabase(database); }

    // Opens into the fixture's one connection. A second call needs a close in between, unless the
    // first was refused, which leaves nothing open.
    std::string open(const std::string& table, const std::vector<std::string>& labels,
                     int busyTimeoutMs = RECORD_DATABASE_BUSY_TIMEOUT_MS) {
        return said(openRecordDatabase(path.string(), table, labels, database, busyTimeoutMs));
    }
};

TEST_F(SqliteRecordsTest, MakesANewDatabaseOfAMissingOrEmptyFile) {
    for (const bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "empty file" : "no file");
        // Clears the database of the round before, so that the second round really starts from a
        // file of no bytes.
        std::filesystem::remove(path);
        if (emptyFile) writeFileBytes(path, "");
        ASSERT_EQ(open("FORM", LABELS), "");
        // The leading zeros show that the value is kept as text: an INTEGER column would give back
        // 7.
        EXPECT_EQ(said(insertRecord(database, {"Ann", "Oslo", "007"})), "");
        EXPECT_EQ(said(insertRecord(database, {"Bob", "", "30"})), "");
        closeRecordDatabase(database);

        EXPECT_EQ(queryRows(path, "SELECT name, type FROM pragma_table_info('FORM')"),
                  (Rows{{"Name", "TEXT"}, {"City", "TEXT"}, {"Terms", "TEXT"}}));
        EXPECT_EQ(queryRows(path, "SELECT *, typeof(Terms) FROM FORM ORDER BY rowid"),
                  (Rows{{"Ann", "Oslo", "007", "text"}, {"Bob", "", "30", "text"}}));
        // The write-ahead log is a lasting property of the file, so this separate connection sees
        // the mode that the open set.
        EXPECT_EQ(queryRows(path, "PRAGMA journal_mode"), (Rows{{"wal"}}));
    }
}

// The table differs from the form in the case of its name and columns and in their order. Binding
// by position would put "Ann" into terms, the first column; matched by name, "007" lands there
// instead.
TEST_F(SqliteRecordsTest, FillsAnExistingTableByColumnName) {
    execute(path,
            "CREATE TABLE form (terms TEXT, NAME TEXT, city TEXT);"
            "INSERT INTO form VALUES ('1', 'Old', 'Rome')");
    ASSERT_EQ(open("FORM", LABELS), "");
    EXPECT_EQ(said(insertRecord(database, {"Ann", "Oslo", "007"})), "");
    closeRecordDatabase(database);
    EXPECT_EQ(queryRows(path, "SELECT NAME, city, terms FROM form ORDER BY rowid"),
              (Rows{{"Old", "Rome", "1"}, {"Ann", "Oslo", "007"}}));
}

// One way of making a file that the open must refuse: either sql or bytes is set, and the other is
// null.
struct Refusal {
    const char* name;
    const char* sql;    // makes the database, when set
    const char* bytes;  // else the file's content, with a stale journal beside it
    std::string reason;
};

TEST_F(SqliteRecordsTest, RefusesAnotherTableOrFileUntouched) {
    const Refusal refusals[] = {
        {"other columns", "CREATE TABLE FORM (Name TEXT, City TEXT, Zip TEXT)", nullptr,
         "table FORM has no column \"Terms\"; it has \"Name\", \"City\", \"Zip\""},
        {"one column more", "CREATE TABLE FORM (Name, City, Terms, Phone)", nullptr,
         "table FORM has a column \"Phone\" that the form has no field for"},
        // SQLite itself would delete the journal it found beside a file that is no database.
        {"records as CSV", nullptr, "Name,City,Terms\r\nAnn,Oslo,007\r\n",
         "file is not a database"},
        {"cut-off header", nullptr, "SQLite format", "file is not a database"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // The journal goes along with the database, since SQLite looks for one by the database's
        // name and a leftover would change what the next round tests.
        std::filesystem::remove(path);
        std::filesystem::remove(path.string() + "-journal");
        if (refusal.sql != nullptr) {
            // The row gives the refused table something to lose; it names only the column Name,
            // which both tables have.
            execute(path, std::string(refusal.sql) + "; INSERT INTO FORM (Name) VALUES ('Old')");
        } else {
            // The cut-off header is the first 13 of the 16 bytes that start an SQLite database, so
            // it must be told from a real one by more than its beginning.
            writeFileBytes(path, refusal.bytes);
            writeFileBytes(path.string() + "-journal", "Ann,Oslo,007\r\n");
        }
        // The snapshot is taken after the journal is written, so a deleted journal or a new file
        // beside the database shows up as a difference.
        const auto before = directoryContents(scratch.path);
        EXPECT_EQ(open("FORM", LABELS), refusal.reason);
        EXPECT_EQ(database.connection, nullptr);
        EXPECT_EQ(directoryContents(scratch.path), before);
    }
}

// Names go into SQL as quoted identifiers, with a double quote inside them doubled, while values
// are bound. The strings here would end a quoted name or a literal early if either were pasted in
// as it is.
TEST_F(SqliteRecordsTest, StoresQuotesAndSemicolonsAsPlainText) {
    const std::string table = "FO\"RM; --";
    const std::vector<std::string> labels = {"Na\"me", "a;b", "\"); DROP TABLE FORM; --"};
    const std::vector<std::string> values = {"'); DROP TABLE FORM; --", "\"; DELETE FROM x",
                                             "\"); DROP TABLE FORM; --"};
    // A table for the DROP statements in the labels and values to hit, should one of them ever
    // run.
    execute(path, "CREATE TABLE FORM (x)");
    // The first round creates the table, the second finds it there and must match the same odd
    // names against its columns.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(open(table, labels), "");
        EXPECT_EQ(said(insertRecord(database, values)), "");
        closeRecordDatabase(database);
    }
    // The table with the quote sorts first, as a double quote comes before the letter R in ASCII.
    EXPECT_EQ(queryRows(path, "SELECT name FROM sqlite_schema ORDER BY name"),
              (Rows{{table}, {"FORM"}}));
    // Here the table's name is a string literal, where a double quote stands for itself; as an
    // identifier in the next query it has to be doubled.
    EXPECT_EQ(queryRows(path, "SELECT name FROM pragma_table_info('FO\"RM; --')"),
              (Rows{{labels[0]}, {labels[1]}, {labels[2]}}));
    EXPECT_EQ(queryRows(path, "SELECT * FROM \"FO\"\"RM; --\""), (Rows{values, values}));
}

// Column names in SQLite ignore ASCII case, so "Name" and "NAME" would be one column. An exact
// repeat and an empty list have reasons of their own.
TEST_F(SqliteRecordsTest, RefusesLabelsOneTableCannotHold) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"Name", "City", "NAME"},
         "the labels \"Name\" and \"NAME\" differ only in case, as two columns of a table may "
         "not"},
        {{"City", "City"}, "the label \"City\" names two fields"},
        {{}, "the form has no field to make a column of"},
    };
    for (const auto& [labels, reason] : cases) {
        EXPECT_EQ(open("FORM", labels), reason);
        // The labels are checked before the database is made, so a refusal leaves no empty file
        // behind.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// What opening the database says to an ordinary user. The superuser writes read-only files,
// so it then opens it in a child process as the user nobody.
std::string openAsOrdinaryUser(const std::filesystem::path& path,
                               StoreAccess access = StoreAccess::Write) {
    // An ordinary user is already bound by the file modes, so no child is needed.
    if (::geteuid() != 0) {
        RecordDatabase database;
        const std::string reason = said(openRecordDatabase(
            path.string(), "FORM", LABELS, database, RECORD_DATABASE_BUSY_TIMEOUT_MS, access));
        closeRecordDatabase(database);
        return reason;
    }
    // The child sends the reason back through this pipe, as its memory is not shared with the
    // parent.
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        constexpr id_t NOBODY = 65534;
        // The order is needed: once the user id is given up, the process may no longer change its
        // groups or group id.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
            ::_exit(3);
        }
        // Opened only after the fork, since an SQLite connection may not be carried from a parent
        // into its child.
        RecordDatabase database;
        const std::string reason = said(openRecordDatabase(
            path.string(), "FORM", LABELS, database, RECORD_DATABASE_BUSY_TIMEOUT_MS, access));
        closeRecordDatabase(database);
        // The exit code tells the parent whether the whole reason got through: 3 means the user
        // could not be changed, 4 a short write. Leaving by _exit keeps the child from running the
        // test program's own exit handlers.
        const bool told =
            ::write(ends[1], reason.data(), reason.size()) == static_cast<ssize_t>(reason.size());
        ::_exit(told ? 0 : 4);
    }
    ::close(ends[1]);
    // The parent has closed its copy of the write end; while that stayed open, the read loop would
    // never see the end of the data.
    std::string reason;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) reason.append(buffer, got);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Without this check a child that died before writing would leave an empty reason, which reads
    // as success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
    return reason;
}

TEST_F(SqliteRecordsTest, RefusesADatabaseItCannotWrite) {
    struct Case {
        const char* name;
        ::mode_t directoryMode;
        ::mode_t fileMode;
        // Expected when opening the existing database for writing.
        std::string reason;
        // Expected when opening a database that does not exist yet: a read-only file does not
        // hinder a new one beside it, a read-only directory does.
        std::string newDatabaseReason;
    };
    const Case cases[] = {
        {"read-only file", 0777, 0444, "the database is read-only", ""},
        {"read-only directory", 0555, 0666, "attempt to write a readonly database",
         "Permission denied"},
    };
    ::chmod(scratch.path.c_str(), 0755);
    // The scratch directory was just opened to other users, as the user nobody must pass through
    // it to reach the files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path directory = scratch.path / c.name;
        std::filesystem::create_directory(directory);
        const std::filesystem::path file = directory / "customers.db";
        // The database is made before the modes are set, since the directory may afterwards refuse
        // new files. In the second case the file itself stays writable, but SQLite cannot make its
        // log or journal beside it.
        execute(file, "CREATE TABLE FORM (Name, City, Terms)");
        ::chmod(file.c_str(), c.fileMode);
        ::chmod(directory.c_str(), c.directoryMode);
        const auto before = directoryContents(scratch.path);
        EXPECT_EQ(openAsOrdinaryUser(file), c.reason);
        EXPECT_EQ(directoryContents(scratch.path), before);
        // Reading the records back stays possible.
        EXPECT_EQ(openAsOrdinaryUser(file, StoreAccess::Read), "");
        // Comes last in the round because in the first case it really makes new.db, which would
        // upset the comparison with the snapshot.
        EXPECT_EQ(openAsOrdinaryUser(directory / "new.db"), c.newDatabaseReason);
    }
}

// SQLite keeps names that start with "sqlite_" for itself. The label checks pass, so the refusal
// comes from the CREATE TABLE, and the connection opened for it must be closed again.
TEST_F(SqliteRecordsTest, RefusesATableSqliteCannotCreate) {
    EXPECT_EQ(open("sqlite_records", LABELS),
              "object name reserved for internal use: sqlite_records");
    EXPECT_EQ(database.connection, nullptr);
}

// SQLite reads a name that starts with "file:" as a URI with options; a path stays a path.
TEST_F(SqliteRecordsTest, TakesAFileUriAsAPlainFileName) {
    // Only a relative path can start with "file:", so the case has to work from inside the scratch
    // directory.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path);
    RecordDatabase inMemory;
    const std::string reason =
        said(openRecordDatabase("file:customers.db?mode=memory", "FORM", LABELS, inMemory));
    const std::string written = said(insertRecord(inMemory, {"Ann", "Oslo", "007"}));
    closeRecordDatabase(inMemory);
    // Put back before the first ASSERT, which would leave the function at once and the later cases
    // in the wrong directory.
    std::filesystem::current_path(previous);
    ASSERT_EQ(reason, "");
    EXPECT_EQ(written, "");
    // The file carries the whole string as its name, options included; taken as a URI, the row
    // would have gone into memory and no such file would exist.
    EXPECT_EQ(queryRows(scratch.path / "file:customers.db?mode=memory", "SELECT Name FROM FORM"),
              (Rows{{"Ann"}}));
}

TEST_F(SqliteRecordsTest, FailsARecordWhileAnotherHoldsTheLock) {
    // The lock is held by this same thread, so it cannot go away during the wait; the default
    // timeout would only make each insert fail later.
    ASSERT_EQ(open("FORM", LABELS, SHORT_WAIT_MS), "");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write to go with it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(said(insertRecord(database, {"Ann", "Oslo", "007"})), "database is locked");
    EXPECT_EQ(said(insertRecords(database, records(Rows{{"Bob", "", ""}}))), "database is locked");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM FORM"), (Rows{{"0"}}));
    // Tried again once the lock is gone, the record is written.
    EXPECT_EQ(said(insertRecord(database, {"Ann", "Oslo", "007"})), "");
    EXPECT_EQ(queryRows(path, "SELECT Name FROM FORM"), (Rows{{"Ann"}}));
}

// The switch of a database to the write-ahead log waits, within the busy timeout, for
// another process writing it, as when two processes start on a new database at once.
TEST_F(SqliteRecordsTest, WaitsForAWriterBeforeSwitchingToTheLog) {
    // Made by plain SQL, the database has SQLite's default rollback journal, so the open below has
    // a switch to make.
    execute(path, "CREATE TABLE Other (x)");
    testsupport::SqlConnection writer(path);
    ASSERT_EQ(writer.run("BEGIN IMMEDIATE"), "");
    // The writer lets go after 100 ms, well within the 5000 ms that the open may wait.
    std::thread ending([&writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(SHORT_WAIT_MS));
        writer.run("COMMIT");
    });
    const std::string reason = open("FORM", LABELS);
    // Joined before the results are looked at, as the thread uses writer by reference and a thread
    // still joinable at its destruction ends the program.
    ending.join();
    EXPECT_EQ(reason, "");
    EXPECT_EQ(queryRows(path, "PRAGMA journal_mode"), (Rows{{"wal"}}));
}

TEST_F(SqliteRecordsTest, WritesABatchWholeOrNotAtAll) {
    // The CHECK lets a row be refused in the middle of a batch, after an earlier row has gone in.
    execute(path, "CREATE TABLE FORM (Name TEXT CHECK (Name <> 'bad'), City TEXT, Terms TEXT)");
    ASSERT_EQ(open("FORM", LABELS), "");
    EXPECT_EQ(said(insertRecords(database, records(Rows{{"Ann", "", ""}, {"Bob", "", ""}}))), "");
    const std::string refused = said(
        insertRecords(database, records(Rows{{"Cid", "", ""}, {"bad", "", ""}, {"Dan", "", ""}})));
    // Tests only how the message starts; rfind from position 0 returns 0 just when the text begins
    // with these words.
    EXPECT_EQ(refused.rfind("CHECK constraint failed", 0), 0u) << refused;
    EXPECT_EQ(said(insertRecord(database, {"bad", "", ""})), refused);
    // Succeeds only if the failed batch and the failed record left no transaction open on the
    // connection.
    EXPECT_EQ(said(insertRecord(database, {"Eve", "", ""})), "");
    EXPECT_EQ(said(insertRecords(database, records(Rows{{"Fay", ""}}))),
              "a record of 2 values for 3 columns");
    // Cid was inserted before "bad" failed, so its absence shows the rollback; Dan and the short
    // record of Fay are missing as well.
    EXPECT_EQ(queryRows(path, "SELECT Name FROM FORM ORDER BY rowid"),
              (Rows{{"Ann"}, {"Bob"}, {"Eve"}}));
}

// A limit on the file size stands for a disk that fills up while a record is committed.
TEST_F(SqliteRecordsTest, LeavesNothingOfAFailedCommit) {
    ASSERT_EQ(open("FORM", LABELS), "");
    // A first record sets up the log, whose size then serves as the limit.
    ASSERT_EQ(said(insertRecord(database, {"Ann", "Oslo", "007"})), "");
    // Too long for one page of SQLite's default 4096 bytes, so committing it has to make the log
    // grow.
    const std::string bigName(20000, 'x');

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // fails with an error that SQLite can report.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, to the log's present size, so that frames added to the log
    // fail and the limit can be raised again afterwards.
    small.rlim_cur = std::filesystem::file_size(scratch.path / "customers.db-wal");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string failed = said(insertRecord(database, {bigName, "", ""}));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_EQ(failed, "disk I/O error");
    EXPECT_EQ(queryRows(path, "SELECT Name FROM FORM ORDER BY rowid"), (Rows{{"Ann"}}));
    // The same record goes in once the limit is lifted, so the failed commit has not spoilt the
    // connection. The count of 2 below is Ann and this one, not two big names.
    EXPECT_EQ(said(insertRecord(database, {bigName, "", ""})), "");
    EXPECT_EQ(queryRows(path, "SELECT count(*), max(length(Name)) FROM FORM"),
              (Rows{{"2", "20000"}}));
}

// Through the store face: a batch is written as one, its values UTF-8, and a batch the
// table refuses leaves nothing and does not count.
TEST_F(SqliteRecordsTest, StoreWritesABatchAsOne) {
    // The column is named in UTF-8 and the form's label below in CP437, where é is the byte 82, so
    // the open succeeds only if the label is converted first.
    execute(path, "CREATE TABLE FORM (Name UNIQUE, \"Caf\xC3\xA9\")");
    forms::Form form = formWithLabels({"Name", "Caf\x82"});
    // No table is chosen, so its name comes from the form's base name without the directory: FORM.
    form.baseName = "dir/FORM";
    OutputChoice choice;
    choice.path = path.string();
    RecordStore store;
    ASSERT_EQ(openRecordStore(store, choice, form, StoreAccess::Write), std::nullopt);
    EXPECT_EQ(store.kind->name, "sqlite");
    // The blanks after "Ann" are not stored, and the CP437 byte 8A comes back as the two UTF-8
    // bytes of è.
    const std::vector<Record> batch = {recordOfCp437({"Ann  ", "cr\x8Ame"}),
                                       recordOfCp437({"Bob", ""})};
    EXPECT_EQ(writeRecords(store, batch), std::nullopt);
    // Cy is new and goes in first, then Ann breaks the UNIQUE column. Cy must vanish with the
    // batch, and the count of written records stays at 2.
    const std::vector<Record> clash = {recordOfCp437({"Cy", ""}), recordOfCp437({"Ann", ""})};
    EXPECT_EQ(writeRecords(store, clash), "UNIQUE constraint failed: FORM.Name");
    EXPECT_EQ(store.written, 2);
    closeRecordStore(store);
    EXPECT_EQ(queryRows(path, "SELECT * FROM FORM ORDER BY rowid"),
              (Rows{{"Ann", "cr\xC3\xA8me"}, {"Bob", ""}}));
}

// Opened to read, a database takes no record, makes no table and keeps no log beside it.
TEST_F(SqliteRecordsTest, OpensToReadWithoutWriting) {
    execute(path, "CREATE TABLE FORM (Name, City, Terms)");
    const auto before = directoryContents(scratch.path);
    ASSERT_EQ(said(openRecordDatabase(path.string(), "FORM", LABELS, database,
                                      RECORD_DATABASE_BUSY_TIMEOUT_MS, StoreAccess::Read)),
              "");
    // Any words will do here; what matters is that the insert fails and the directory stays as it
    // was.
    EXPECT_NE(said(insertRecord(database, {"Ann", "Oslo", "007"})), "");
    closeRecordDatabase(database);
    EXPECT_EQ(directoryContents(scratch.path), before);
    EXPECT_EQ(
        said(openRecordDatabase((scratch.path / "missing.db").string(), "FORM", LABELS, database,
                                RECORD_DATABASE_BUSY_TIMEOUT_MS, StoreAccess::Read)),
        "No such file or directory");
    // Reading must not create what it does not find, as opening for writing would.
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "missing.db"));
}

// A form with a field table: its fields named, and typed.
forms::Form typedForm() {
    forms::Form form = formWithLabels({"Name", "Since"});
    form.baseName = "FORM";
    form.typed = true;
    const char* const names[] = {"name", "since"};
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        form.fields[i].length = 10;
        form.fields[i].traits.given = true;
        form.fields[i].traits.name = names[i];
    }
    form.fields[1].traits.type = forms::FieldType::Integer;
    return form;
}

// Written with submission tokens, a table keeps one record of each: a record posted again,
// or twice in one batch, is not written again and is given the first one's identity; records
// without one are each written. A table made without the column (as an earlier version made
// it, or as fill makes it) is given it and keeps its rows; fill writes into it as before,
// NULL in the column, and reading back shows no token. For a table of labels and a typed one.
TEST_F(SqliteRecordsTest, KeepsOneRecordOfEachSubmissionToken) {
    struct TokenCase {
        const char* title;
        bool typed;
        const char* earlier;  // the table as made before, with one row
        const char* columns;  // the columns of the table as read back
    };
    const TokenCase cases[] = {
        {"labels", false, "CREATE TABLE FORM (Name, Since); INSERT INTO FORM VALUES ('Old', '1')",
         "SELECT Name, Since, submission_token FROM FORM ORDER BY rowid"},
        {"typed", true,
         "CREATE TABLE FORM (id INTEGER PRIMARY KEY, entered_at TEXT NOT NULL, name TEXT, since "
         "INTEGER); INSERT INTO FORM VALUES (1, 'then', 'Old', 1)",
         "SELECT name, since, submission_token FROM FORM ORDER BY id"},
    };
    // Two tokens that differ from each other; records without one are written each time they come.
    const std::string ann(32, 'a');
    const std::string bob(32, 'b');
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(path);
        execute(path, c.earlier);
        const forms::Form form = c.typed ? typedForm() : formWithLabels({"Name", "Since"});
        OutputChoice choice;
        choice.path = path.string();
        choice.table = "FORM";
        RecordStore served;
        ASSERT_EQ(
            openRecordStore(served, choice, form, StoreAccess::Write, {}, SubmissionTokens::Kept),
            std::nullopt);
        std::vector<RecordId> ids;
        // The earlier row has id 1, so Ann gets 2 and Bob 3. The second Ann, in the same batch, is
        // given 2 again and uses up no number, so Cy gets 4.
        const std::vector<Record> first = {
            {{"Ann", "2"}, ann}, {{"Bob", "3"}, bob}, {{"Ann", "2"}, ann}, {{"Cy", "4"}}};
        ASSERT_EQ(writeRecords(served, first, &ids), std::nullopt);
        // A repeated record still has its place in ids, so ids[i] belongs to the record at i.
        EXPECT_EQ(ids.size(), 4u);
        const std::vector<std::int64_t> numbers = {ids[0].number, ids[1].number, ids[2].number};
        EXPECT_EQ(numbers, (std::vector<std::int64_t>{2, 3, 2}));
        EXPECT_EQ(ids[3].number, 4);
        // Sent again: nothing written, the same identities.
        const std::vector<Record> again = {{{"Bob", "3"}, bob}, {{"Dan", "5"}}};
        // Bob is answered with his old number 3, while Dan, sent without a token, is written as 5.
        ASSERT_EQ(writeRecords(served, again, &ids), std::nullopt);
        EXPECT_EQ(ids[0].number, 3);
        EXPECT_EQ(ids[1].number, 5);
        // Ann, Bob, Cy and Dan; the two repeats do not count.
        EXPECT_EQ(served.written, 4);
        // Fill's store, beside it: its records carry no token.
        RecordStore filled;
        // Opened while the first store is still open and without asking for tokens, so the extra
        // column must not be refused as one that the form has no field for.
        ASSERT_EQ(openRecordStore(filled, choice, form, StoreAccess::Write), std::nullopt);
        ASSERT_EQ(writeRecords(filled, std::vector<Record>{{{"Eve", "6"}}}), std::nullopt);
        std::vector<Record> read;
        ASSERT_EQ(readRecords(filled,
                              [&read](RecordId, const Record& record) {
                                  read.push_back(record);
                                  return true;
                              }),
                  std::nullopt);
        // The old row, the four written with the first store, and Eve.
        ASSERT_EQ(read.size(), 6u);
        EXPECT_EQ(read[1].values, (std::vector<std::string>{"Ann", "2"}));
        // The row of Ann does hold a token in the table; reading leaves it out of the record.
        EXPECT_EQ(read[1].token, "");
        closeRecordStore(filled);
        closeRecordStore(served);
        EXPECT_EQ(queryRows(path, c.columns), (Rows{{"Old", "1", "<null>"},
                                                    {"Ann", "2", ann},
                                                    {"Bob", "3", bob},
                                                    {"Cy", "4", "<null>"},
                                                    {"Dan", "5", "<null>"},
                                                    {"Eve", "6", "<null>"}}));
        // Several rows may hold NULL in a UNIQUE column, so only giving them the token that Ann's
        // row holds shows that the constraint is there, even on a column added to an existing
        // table.
        EXPECT_EQ(testsupport::executeSql(path, "UPDATE FORM SET submission_token = '" + ann +
                                                    "' WHERE submission_token IS NULL"),
                  "UNIQUE constraint failed: FORM.submission_token");
    }
}

// A label may not name the column of the submission tokens.
TEST_F(SqliteRecordsTest, RefusesALabelThatNamesTheTokensColumn) {
    // The name is matched blind to case, and refused although this open does not ask for tokens,
    // since the same table may be given the column later.
    EXPECT_EQ(open("FORM", {"Name", "Submission_Token"}),
              "the label \"Submission_Token\" names a column the table keeps for itself");
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kit
