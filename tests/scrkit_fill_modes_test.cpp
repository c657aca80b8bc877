// scrkit fill's record modes by piped keys: Find by example, Browse through what it found,
// change and delete the record shown, each only while it is still as shown; the refusals of
// a file of lines; two fills and a serve on one database at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/definition_bytes.h"
#include "tests/support/http_client.h"
#include "tests/support/key_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/server_process.h"
#include "tests/support/sqlite_rows.h"
#include "tests/support/terminal_session.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the environment of the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::BACKSPACE;
using testsupport::ctrl;
using testsupport::CTRL_END;
using testsupport::CTRL_HOME;
using testsupport::END;
using testsupport::ENTER;
using testsupport::ESC;
using testsupport::extendedKey;
using testsupport::F1;
using testsupport::F10;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::SHIFT_TAB;
using testsupport::TAB;

const std::string F6 = extendedKey(console::SCAN_F6);
const std::string F7 = extendedKey(console::SCAN_F7);
const std::string F8 = extendedKey(console::SCAN_F8);
// An extended key is a zero byte followed by its scan code: PgDn is 0 81 in the table that fill
// --help prints.
const std::string PAGE_DOWN = extendedKey(console::SCAN_PAGE_DOWN);
const std::string PAGE_UP = extendedKey(console::SCAN_PAGE_UP);
// A control letter is one byte, its place in the alphabet: Ctrl-N is 14. It does the same as PgDn
// in Browse, as Ctrl-P does for PgUp.
const std::string CTRL_N = ctrl('N');
const std::string CTRL_P = ctrl('P');
const std::string CTRL_U = ctrl('U');
// Where a script waits for another program's change: the session has said its Browse keys.
const std::string MEANWHILE = F1;
// F1 answers with the keys of the current mode, headed by this line. Once it is read, the keys
// sent before F1 have been taken, so it serves as a signal between programs that share no other.
const std::string BROWSE_SAID = "scrkit: FORM: Browse mode:\n";

// FORM.SCR and FORM.DEF: "Number" (numeric, necessary, 5 cells, default 42), "Name"
// (necessary, 8 cells) and "City" (8 cells, default Paris).
void writeForm(const fs::path& directory) {
    // The drawing and the definition must agree: the labels start in column 3 and are 9 characters
    // long with their colon and spaces, so the blanks begin in column 12, the column given to the
    // three fields below.
    std::string screen = testsupport::filledScreen(' ', 0x17);
    testsupport::putText(screen, 2, 3, "Number : _____", 0x1F);
    testsupport::putText(screen, 3, 3, "Name   : ________", 0x1F);
    testsupport::putText(screen, 4, 3, "City   : ________", 0x1F);
    testsupport::writeFileBytes(directory / "FORM.SCR", testsupport::imageFile(screen));
    // After row, column and length come the numeric and the necessary flag, -1 for yes and 0 for
    // no, then the default.
    testsupport::writeFileBytes(
        directory / "FORM.DEF",
        testsupport::definitionBytes(
            {{2, 12, 5, -1, -1, "42"}, {3, 12, 8, 0, -1, ""}, {4, 12, 8, 0, 0, "Paris"}}));
}

// The five records every case starts from, keyed in by fill itself.
const std::string FIVE_RECORDS = "10" + TAB + "Ann" + TAB + "Paris" + F10 +       //
                                 "20" + TAB + "Bob" + TAB + "Lyon" + F10 +        //
                                 "30" + TAB + "Cy" + TAB + "Nice" + F10 +         //
                                 "40" + TAB + "Kowalski" + TAB + "Paris" + F10 +  //
                                 "50" + TAB + "Dan" + TAB + "Lyon" + F10 + ESC;
// Each line is the rowid followed by the values in field order, joined by spaces as rows() does.
// Places count from 0, so record 3 is ROWS[2].
const std::vector<std::string> ROWS = {"1 10 Ann Paris", "2 20 Bob Lyon", "3 30 Cy Nice",
                                       "4 40 Kowalski Paris", "5 50 Dan Lyon"};

// A fill whose keys come from a pipe the test writes as it goes.
struct LiveFill {
    // -1 stands for no process and no open descriptor. finish() and the destructor rely on it to
    // avoid closing or killing twice.
    pid_t pid = -1;
    int keys = -1;
    int errors = -1;
    std::string err;

    LiveFill(const fs::path& directory, const std::vector<std::string>& options,
             const std::string& form = "FORM") {
        int in[2];
        int err[2];
        // Leaving here keeps pid and keys at -1, so the first type() fails its check and the
        // destructor touches nothing.
        if (::pipe(in) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        // The screen that fill draws goes to /dev/null: nobody reads it here, and a pipe left
        // unread would fill up and stop the program.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The child must not keep the writing end of its own standard input. If it did, closing
        // keys in the test would never look like the end of input.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        // The directory changes in the child before it starts the program, so the form and the
        // database can be named without a path and the test's own directory stays as it is.
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        std::vector<std::string> words = {SCRKIT_PATH, "fill"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(form);
        std::vector<char*> argv;
        // argv points into the strings of words, so words must not grow or change from here until
        // the spawn has returned.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number instead of setting errno, and leaves pid unspecified
        // on failure, so pid is put back to the value that means no process.
        if (posix_spawn(&pid, SCRKIT_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(err[1]);
        // The test keeps just its own two ends. The child's ends were closed above: with err[1]
        // still open here, reading standard error would never come to its end.
        keys = in[1];
        errors = err[0];
    }
    // When a failed ASSERT_ leaves a test early, finish() has not run and the program may still
    // wait for keys. It is killed and then waited for, so that no process stays behind, not even a
    // zombie.
    ~LiveFill() {
        if (keys >= 0) ::close(keys);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (errors >= 0) ::close(errors);
    }
    // A copy would own the same process and descriptors, and the second destructor would close and
    // kill what is no longer its own.
    LiveFill(const LiveFill&) = delete;
    LiveFill& operator=(const LiveFill&) = delete;

    void type(const std::string& bytes) const {
        // The scripts are short enough for the pipe to take in one write, so a partial write
        // counts as a failure instead of being continued.
        ASSERT_EQ(::write(keys, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads standard error until it holds text (true), it ends, or 10 s pass.
    bool waitFor(const std::string& text) {
        // The end is fixed once, before the loop, so a program that keeps writing a little at a
        // time cannot stretch the 10 seconds. Text read by an earlier call still counts: err is
        // searched before anything is read.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (err.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd wait{errors, POLLIN, 0};
            // 0 means the time is up and -1 an error; both end the wait. A closed pipe also wakes
            // poll, and the read below then returns 0.
            if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t got = ::read(errors, buffer, sizeof buffer);
            if (got <= 0) return false;
            // Pieces are joined before the next search, so a text split between two reads is still
            // found.
            err.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    // Ends the keys and waits for the end: the exit status.
    int finish() {
        ::close(keys);
        // The destructor must not close this number again; by then it may belong to another file.
        keys = -1;
        // This text is not expected to come, so the call reads standard error to its end, or for
        // 10 seconds. That empties the pipe for a program still writing and leaves err complete
        // for the checks.
        waitFor("\x01<never>");
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The process has been waited for and its number may be used again, so the destructor must
        // not send it a signal.
        pid = -1;
        // An end by signal gives -1, which differs from the statuses 0 and 1 that the cases
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The fixture names ModeCase only through a reference to a vector, for which a declaration is
// enough. The body of runCases, which uses its members, follows the full definition.
struct ModeCase;

// GoogleTest builds a new fixture for each test, so each starts with its own scratch directory
// holding just FORM.SCR and FORM.DEF.
class FillModesTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override { writeForm(scratch.path); }

    // The keys are piped in as a whole and the input then ends, which suits scripts that need no
    // other program in between; LiveFill serves the rest. The options go between "fill" and the
    // form's name.
    RunResult fill(const std::string& keys, std::vector<std::string> options) {
        options.insert(options.begin(), "fill");
        options.push_back("FORM");
        return testsupport::runProgram({SCRKIT_PATH, options, keys, scratch.path});
    }
    void keyFiveInto(const std::string& file) {
        // --repeat brings up an empty form after each saved record until the final ESC; without it
        // fill would end after the first one.
        const RunResult made = fill(FIVE_RECORDS, {"--repeat", "-o", file});
        ASSERT_EQ(made.exitStatus, 0) << made.err;
    }
    void runCases(const std::vector<ModeCase>& cases, const std::string& form,
                  const std::string& rowsSql);
    // The rowid is asked for by name because SELECT * leaves it out. It shows which record was
    // changed, even when others have been deleted before it.
    std::vector<std::string> rows(const std::string& sql = "SELECT rowid, * FROM FORM") {
        std::vector<std::string> lines;
        for (const auto& row : testsupport::queryRows(scratch.path / "club.db", sql)) {
            std::string line;
            for (const std::string& value : row) line += (line.empty() ? "" : " ") + value;
            lines.push_back(line);
        }
        return lines;
    }
};

std::vector<std::string> rowsWith(std::vector<std::string> rows, std::size_t place,
                                  const std::string& now) {
    // rows is a copy, so the shared constants stay as they are. In rowsWith(rowsWithout(ROWS, 0),
    // 2, ...) the place counts after the removal, so 2 is record 4.
    rows[place] = now;
    return rows;
}
std::vector<std::string> rowsWithout(std::vector<std::string> rows, std::size_t place) {
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(place));
    return rows;
}

struct ModeCase {
    // The title goes into SCOPED_TRACE, which puts it beside a failure, since one test runs the
    // whole table.
    const char* title;
    std::string keys;  // from Enter mode; MEANWHILE where another program changes the table
    std::vector<std::string> rows;  // of the table afterwards
    std::vector<std::string> said;  // lines standard error holds, in this order
    std::string meanwhile = "";     // the SQL of that other program
    // 0 is the usual end; a script whose keys run out with a change unsaved expects 1.
    int exitStatus = 0;
};

// A found record is shown with Number current, so one TAB reaches Name. The first letter typed
// there replaces the old value, and F10 saves while Browse stays on the record.
const std::string ZED = TAB + "Zed" + F10;  // the shown record's Name changed and saved

// F7 opens Find with empty fields, not the defaults: the empty query finds all five records. The
// two closing ESC leave Browse, then Enter. An "x" after a refusal only closes its message. In the
// Name field "~a" finds Ann, Kowalski and Dan, records 1, 4 and 5, so deleting the first shows 4,
// and deleting the last shows 4 as well. "Dan,Bob" shows Bob first because records come in table
// order, not in the order of the list. Where deleting leaves nothing found, Enter mode returns and
// a single ESC ends the script.
const std::vector<ModeCase> MODE_CASES = {
    {"find by exact value",
     F7 + "30" + F10 + ZED + ESC + ESC,
     rowsWith(ROWS, 2, "3 30 Zed Nice"),
     {"scrkit: club.db: record 3 changed, it was {\"Number\":\"30\",\"Name\":\"Cy\",\"City\":"
      "\"Nice\"}; it is {\"Number\":\"30\",\"Name\":\"Zed\",\"City\":\"Nice\"}"}},
    {"find by list, PgDn to the second",
     F7 + TAB + "Dan,Bob" + F10 + PAGE_DOWN + ZED + ESC + ESC,
     rowsWith(ROWS, 4, "5 50 Zed Lyon"),
     {}},
    {"find by range, Ctrl-N",
     F7 + "15..35" + F10 + CTRL_N + ZED + ESC + ESC,
     rowsWith(ROWS, 2, "3 30 Zed Nice"),
     {}},
    {"find by part, blind to case",
     F7 + TAB + "~OWAL" + ENTER + ENTER + ZED + F6 + ESC,
     rowsWith(ROWS, 3, "4 40 Zed Paris"),
     {}},
    {"empty query finds all, Ctrl-End then PgUp",
     F7 + F10 + CTRL_END + PAGE_UP + ZED + ESC + ESC,
     rowsWith(ROWS, 3, "4 40 Zed Paris"),
     {}},
    {"PgDn past the last stays on it",
     F7 + "40.." + F10 + PAGE_DOWN + PAGE_DOWN + CTRL_N + ZED + ESC + ESC,
     rowsWith(ROWS, 4, "5 50 Zed Lyon"),
     {}},
    {"Ctrl-Home and Ctrl-P",
     F7 + F10 + CTRL_END + CTRL_HOME + CTRL_P + ZED + ESC + ESC,
     rowsWith(ROWS, 0, "1 10 Zed Paris"),
     {}},
    {"a criterion of several fields all holding",
     F7 + TAB + TAB + "Lyon" + SHIFT_TAB + SHIFT_TAB + "..30" + F10 + ZED + ESC + ESC,
     rowsWith(ROWS, 1, "2 20 Zed Lyon"),
     {}},
    {"nothing found stays in Find",
     F7 + "99" + F10 + ESC + ESC,
     ROWS,
     {"scrkit: FORM: No record is as the fields describe."}},
    {"a criterion refused",
     F7 + "1..x" + F10 + ESC + ESC,
     ROWS,
     {"scrkit: FORM: Number: \"1..x\": the ends of a range are numbers"}},
    {"a change checked first",
     F7 + "20" + F10 + TAB + CTRL_U + F10 + "x" + "Al" + F10 + ESC + ESC,
     rowsWith(ROWS, 1, "2 20 Al Lyon"),
     {"scrkit: FORM: Name must be filled in."}},
    {"delete shows the next",
     F7 + TAB + "~a" + F10 + F8 + "y" + ZED + ESC + ESC,
     rowsWith(rowsWithout(ROWS, 0), 2, "4 40 Zed Paris"),
     {"scrkit: club.db: record 1 deleted, it was {\"Number\":\"10\",\"Name\":\"Ann\",\"City\":"
      "\"Paris\"}"}},
    {"delete of the last shows the one before",
     F7 + TAB + "~a" + F10 + CTRL_END + F8 + "y" + ZED + ESC + ESC,
     rowsWith(rowsWithout(ROWS, 4), 3, "4 40 Zed Paris"),
     {}},
    {"delete of the only one goes back to Enter",
     F7 + "30" + F10 + F8 + "y" + "60" + TAB + "Eve" + F10 + ESC,
     {"1 10 Ann Paris", "2 20 Bob Lyon", "4 40 Kowalski Paris", "5 50 Dan Lyon", "6 60 Eve Paris"},
     {}},
    {"delete answered no", F7 + "30" + F10 + F8 + "n" + ESC + ESC, ROWS, {}},
    {"discard asked, no, then saved",
     F7 + "30" + F10 + TAB + "Zed" + ESC + "n" + F10 + ESC + ESC,
     rowsWith(ROWS, 2, "3 30 Zed Nice"),
     {}},
    {"discard asked, yes", F7 + "30" + F10 + TAB + "Zed" + PAGE_DOWN + ESC + "y" + ESC, ROWS, {}},
    {"refused change shows the record as it is now",
     F7 + "30" + F10 + TAB + "Zed" + MEANWHILE + " " + F10 + "x" + ESC + ESC,
     rowsWith(ROWS, 2, "3 30 Cyd Nice"),
     {BROWSE_SAID, "scrkit: FORM: Someone else changed this record; it is shown as it is now."},
     "UPDATE FORM SET Name = 'Cyd' WHERE rowid = 3"},
    {"refused change, then saved over what is now",
     F7 + "30" + F10 + TAB + "Zed" + MEANWHILE + " " + F10 + "x" + "Zed" + F10 + ESC + ESC,
     rowsWith(ROWS, 2, "3 30 Zed Nice"),
     {"Someone else changed this record"},
     "UPDATE FORM SET Name = 'Cyd' WHERE rowid = 3"},
    {"refused delete of a record deleted meanwhile",
     F7 + TAB + "~a" + F10 + MEANWHILE + " " + F8 + "y" + "x" + ZED + ESC + ESC,
     rowsWith(rowsWithout(ROWS, 0), 2, "4 40 Zed Paris"),
     {"scrkit: FORM: Someone else deleted this record."},
     "DELETE FROM FORM WHERE rowid = 1"},
    {"keys ending with a change unsaved",
     F7 + "30" + F10 + TAB + "Zed",
     ROWS,
     {"scrkit: keys ended; the changes to the record found were not saved"},
     "",
     1},
    {"Esc in Find, then the entry goes on",
     "7" + F7 + "1" + ESC + TAB + "Eve" + F10 + ESC,
     {ROWS[0], ROWS[1], ROWS[2], ROWS[3], ROWS[4], "6 7 Eve Paris"},
     {}},
};

// Runs each case's keys in a fill of the form on club.db as it is now, from the same
// database each time; the table's rows as rowsSql reads them afterwards.
void FillModesTest::runCases(const std::vector<ModeCase>& cases, const std::string& form,
                             const std::string& rowsSql) {
    // The database is copied whole from its file, which needs every program using it to have
    // ended, as the fill that keyed the records has.
    const std::string pristine = testsupport::readFileBytes(scratch.path / "club.db").value();
    const std::string browseSaid = "scrkit: " + form + ": Browse mode:\n";
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A write-ahead log left by the case before belongs to the database being replaced. SQLite
        // could apply it to the restored file, so both side files go first. Removing one that is
        // not there is no error.
        for (const char* end : {"-wal", "-shm"})
            fs::remove(scratch.path / ("club.db" + std::string(end)));
        testsupport::writeFileBytes(scratch.path / "club.db", pristine);
        // A fresh process for each case: nothing found or half typed carries over, and the
        // destructor ends it if a check leaves the loop.
        LiveFill session(scratch.path, {"--repeat", "-o", "club.db"}, form);
        // A script is split only when its case has SQL to run; otherwise the whole of it is sent
        // at once.
        const std::size_t split = c.meanwhile.empty() ? std::string::npos : c.keys.find(MEANWHILE);
        // The first part includes the F1 itself, whose answer the wait below needs.
        session.type(c.keys.substr(
            0, split == std::string::npos ? c.keys.size() : split + MEANWHILE.size()));
        if (split != std::string::npos) {
            // The order is what makes the conflict: the record must be on show before the SQL
            // changes it. Run earlier, the SQL would just be found as the record's present state,
            // and no refusal would follow.
            ASSERT_TRUE(session.waitFor(browseSaid)) << session.err;
            ASSERT_EQ(testsupport::executeSql(scratch.path / "club.db", c.meanwhile), "");
            // The rest begins with a space, which closes the help that F1 opened; the F10 or F8
            // after it then meets the changed table.
            session.type(c.keys.substr(split + MEANWHILE.size()));
        }
        // The program has ended when the table is read next, so its last write is in the database
        // and its messages are complete in err.
        EXPECT_EQ(session.finish(), c.exitStatus) << session.err;
        EXPECT_EQ(rows(rowsSql), c.rows);
        // Each expected line is looked for behind the one before, which checks their order. A
        // missing line leaves from where it was, so the lines after it are still tried.
        std::size_t from = 0;
        for (const std::string& line : c.said) {
            const std::size_t at = session.err.find(line, from);
            EXPECT_NE(at, std::string::npos) << line << "\nin\n" << session.err;
            if (at != std::string::npos) from = at + line.size();
        }
    }
}

TEST_F(FillModesTest, KeyScriptsFindBrowseChangeAndDelete) {
    keyFiveInto("club.db");
    // The cases describe results relative to ROWS, so they mean nothing unless the table starts
    // out exactly so.
    ASSERT_EQ(rows(), ROWS);
    runCases(MODE_CASES, "FORM", "SELECT rowid, * FROM FORM");
}

// MEMBER.SCR, .DEF and .fields.json: Surname (text, necessary, 12 cells), City (text, 8),
// Amount (integer, 4) and Born (a date as DD.MM.YYYY, 10).
void writeTypedForm(const fs::path& directory) {
    // The labels are 10 characters with colon and spaces, so the blanks start in column 11, the
    // col given for the four fields in member.json.
    testsupport::writeFileBytes(directory / "member.txt",
                                "Surname : ____________\nCity    : ________\n"
                                "Amount  : ____\nBorn    : __________\n");
    testsupport::writeFileBytes(
        directory / "member.json",
        R"([{"row":1,"col":11,"length":12,"necessary":true,"name":"surname"},
            {"row":2,"col":11,"length":8,"name":"city"},
            {"row":3,"col":11,"length":4,"name":"amount","type":"integer"},
            {"row":4,"col":11,"length":10,"name":"born","type":"date","format":"DD.MM.YYYY"}])");
    // The order matters: make creates the form MEMBER from the drawing, and define then needs that
    // form to attach names and types to.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"make", "--fields", "member.txt", "MEMBER"},
          std::vector<std::string>{"define", "MEMBER", "member.json"}}) {
        const RunResult made = testsupport::runProgram({SCRKIT_PATH, words, "", directory});
        ASSERT_EQ(made.exitStatus, 0) << made.err;
    }
}

// In MEMBER the field after the first is City, so here one TAB reaches the city, not a name.
const std::string OSLO = TAB + "Oslo" + F10;  // the shown record's City changed and saved
// Dates are stored as year, month and day whatever the field's format: 01.02.1990 keyed as
// DD.MM.YYYY becomes 1990-02-01.
const std::vector<std::string> TYPED_ROWS = {"1 \u00D8degaard \u0141\u00F3d\u017A 10 1990-02-01",
                                             "2 Nowak Gda\u0144sk 20 2001-06-15",
                                             "3 Kowalski \u0141\u00F3d\u017A 300 2010-12-30"};

// On a form with a field table the criteria and the records found are Unicode, shown whole
// and edited with the glyphs a terminal has for what code page 437 lacks.
const std::vector<ModeCase> TYPED_CASES = {
    {"a part beyond code page 437, edited inside the value",
     F7 + "~\u00F8deg" + F10 + END + BACKSPACE + BACKSPACE + BACKSPACE + BACKSPACE + "\u00E5rd" +
         F10 + ESC + ESC,
     rowsWith(TYPED_ROWS, 0, "1 \u00D8deg\u00E5rd \u0141\u00F3d\u017A 10 1990-02-01"),
     {"it is {\"surname\":\"\u00D8deg\u00E5rd\",\"city\":\"\u0141\u00F3d\u017A\""}},
    {"a city beyond code page 437 changed to another",
     F7 + TAB + "~\u0142\u00D3D\u0179" + F10 + PAGE_DOWN + TAB + "Wroc\u0142aw" + F10 + ESC + ESC,
     rowsWith(TYPED_ROWS, 2, "3 Kowalski Wroc\u0142aw 300 2010-12-30"),
     {}},
    {"criteria longer than their fields, whatever their types",
     F7 + TAB + "Gda\u0144sk,\u0141\u00F3d\u017A" + TAB + "15..500" + TAB +
         "01.01.2005..31.12.2015" + F10 + OSLO + ESC + ESC,
     rowsWith(TYPED_ROWS, 2, "3 Kowalski Oslo 300 2010-12-30"),
     {}},
    {"a character the field's type refuses, said in words",
     F7 + "~\u00F8deg" + F10 + TAB + TAB + "x" + ESC + ESC,
     TYPED_ROWS,
     {"scrkit: MEMBER: Amount: \"x\" is not taken here; it holds a whole number"}},
    {"discard asked, yes",
     F7 + TAB + "\u0141\u00F3d\u017A" + F10 + TAB + "Gda\u0144sk" + PAGE_DOWN + "y" + "Oslo" + F10 +
         ESC + ESC,
     rowsWith(TYPED_ROWS, 2, "3 Kowalski Oslo 300 2010-12-30"),
     {}},
    {"refused change shows the record as it is now",
     F7 + "~\u00F8deg" + F10 + TAB + "Oslo" + MEANWHILE + " " + F10 + "x" + ESC + ESC,
     rowsWith(TYPED_ROWS, 0, "1 \u00D8degaard Krak\u00F3w 10 1990-02-01"),
     {"scrkit: MEMBER: Someone else changed this record; it is shown as it is now."},
     "UPDATE MEMBER SET city = 'Krak\u00F3w' WHERE id = 1"},
    {"delete of the only one found",
     F7 + "~\u00F8deg" + F10 + F8 + "y" + ESC,
     rowsWithout(TYPED_ROWS, 0),
     {"scrkit: club.db: record 1 deleted, it was {\"surname\":\"\u00D8degaard\""}},
};

TEST_F(FillModesTest, TypedFormFindsAndChangesUnicodeValues) {
    writeTypedForm(scratch.path);
    // The records are keyed as UTF-8 with letters outside code page 437, and the dates in the
    // order the form shows them, so the check of TYPED_ROWS covers both conversions.
    const RunResult made = testsupport::runProgram(
        {SCRKIT_PATH,
         {"fill", "--repeat", "-o", "club.db", "MEMBER"},
         "\u00D8degaard" + TAB + "\u0141\u00F3d\u017A" + TAB + "10" + TAB + "01.02.1990" + F10 +
             "Nowak" + TAB + "Gda\u0144sk" + TAB + "20" + TAB + "15.06.2001" + F10 + "Kowalski" +
             TAB + "\u0141\u00F3d\u017A" + TAB + "300" + TAB + "30.12.2010" + F10 + ESC,
         scratch.path});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    // The columns are named because this table has an id of its own, which the SQL of the cases
    // uses as well.
    const std::string sql = "SELECT id, surname, city, amount, born FROM MEMBER";
    ASSERT_EQ(rows(sql), TYPED_ROWS);
    runCases(TYPED_CASES, "MEMBER", sql);
}

TEST_F(FillModesTest, ChangesAndDeletesAreKeptInTheChangesTable) {
    keyFiveInto("club.db");
    const RunResult result =
        fill(F7 + "20..30" + F10 + PAGE_DOWN + ZED + PAGE_UP + F8 + "y" + ESC + ESC,
             {"--repeat", "-o", "club.db"});
    // The range 20..30 finds records 2 and 3. PgDn goes to 3, which is changed, and PgUp back to
    // 2, which is deleted. Record 3 is still found, so two ESC are needed to leave.
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // Rowid order is the order in which the entries were made. The values kept are those from
    // before the change, so record 3 appears with "Cy", not "Zed".
    EXPECT_EQ(rows("SELECT id, kind, old_values FROM FORM_changes ORDER BY rowid"),
              (std::vector<std::string>{
                  "3 change {\"Number\":\"30\",\"Name\":\"Cy\",\"City\":\"Nice\"}",
                  "2 delete {\"Number\":\"20\",\"Name\":\"Bob\",\"City\":\"Lyon\"}"}));
}

// The README's walk-through on a typed form (make --fields): a wrong amount found by a part of
// the surname, changed and stored typed, then the other record deleted; each told by its
// names and kept in the changes table.
TEST_F(FillModesTest, TypedFormChangedAndDeletedInBrowse) {
    // No define follows here: the column names come from the labels alone, "First name" giving
    // first_name.
    testsupport::writeFileBytes(scratch.path / "club.txt",
                                "Surname     : ____________\nFirst name  : ____________\n"
                                "Amount paid : ______\n");
    const RunResult made = testsupport::runProgram(
        {SCRKIT_PATH, {"make", "--fields", "club.txt", "MEMBER"}, "", scratch.path});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    // Each call is a new process on the same database, so what a later script finds was really
    // stored by the one before.
    const auto fillMember = [this](const std::string& keys) {
        return testsupport::runProgram(
            {SCRKIT_PATH, {"fill", "--repeat", "-o", "club.db", "MEMBER"}, keys, scratch.path});
    };
    ASSERT_EQ(fillMember("Nowak" + TAB + "Anna" + TAB + "50" + F10 + "Kowalski" + TAB + "Jan" +
                         TAB + "500" + F10 + ESC)
                  .exitStatus,
              0);
    // The part is matched without regard to case, so "kowal" finds Kowalski. Two TAB reach the
    // amount, where "50" replaces "500" instead of being added to it.
    const RunResult changed = fillMember(F7 + "~kowal" + F10 + TAB + TAB + "50" + F10 + ESC + ESC);
    EXPECT_EQ(changed.exitStatus, 0) << changed.err;
    // Standard error is compared whole. The closing count is 0 because it counts new records keyed
    // in, not changes.
    EXPECT_EQ(changed.err,
              "scrkit: club.db: record 2 changed, it was {\"surname\":\"Kowalski\",\"first_name\":"
              "\"Jan\",\"amount_paid\":\"500\"}; it is {\"surname\":\"Kowalski\",\"first_name\":"
              "\"Jan\",\"amount_paid\":\"50\"}\n0 records written to club.db\n");
    const RunResult deleted = fillMember(F7 + "Nowak" + F10 + F8 + "y" + ESC);
    // Nowak was the only record found, so after its deletion the form is back in Enter mode and
    // one ESC ended it.
    EXPECT_EQ(deleted.exitStatus, 0) << deleted.err;
    EXPECT_NE(deleted.err.find("scrkit: club.db: record 1 deleted, it was {\"surname\":\"Nowak\""),
              std::string::npos)
        << deleted.err;
    // The remaining record keeps id 2; deleting record 1 does not renumber it.
    EXPECT_EQ(rows("SELECT id, surname, first_name, amount_paid FROM MEMBER"),
              (std::vector<std::string>{"2 Kowalski Jan 50"}));
    EXPECT_EQ(rows("SELECT id, kind, old_values FROM MEMBER_changes ORDER BY rowid"),
              (std::vector<std::string>{
                  "2 change {\"surname\":\"Kowalski\",\"first_name\":\"Jan\",\"amount_paid\":"
                  "\"500\"}",
                  "1 delete {\"surname\":\"Nowak\",\"first_name\":\"Anna\",\"amount_paid\":"
                  "\"50\"}"}));
}

// A value the single-byte field of a form without a field table cannot show whole (here one
// another program stored) is kept as stored: typing into that field is refused with words,
// while another field of the record can be changed. (A typed form shows it whole.)
TEST_F(FillModesTest, BrowseKeepsAValueItCannotShowWhole) {
    keyFiveInto("club.db");
    ASSERT_EQ(testsupport::executeSql(scratch.path / "club.db",
                                      "UPDATE FORM SET Name = '\u00D8degaard' WHERE rowid = 3"),
              "");
    // X is refused and its box closed by the next key; Tab then goes to the city.
    const RunResult browsed =
        fill(F7 + TAB + "~deg" + F10 + TAB + "X" + ESC + TAB + "Rome" + F10 + ESC + ESC,
             {"--repeat", "-o", "club.db"});
    // The script's first ESC closes the refusal's box and does not leave Browse. Were it taken for
    // leaving, "Rome" would not reach the found record.
    EXPECT_EQ(browsed.exitStatus, 0) << browsed.err;
    EXPECT_NE(browsed.err.find("Name: \"\u00D8degaard\" cannot be shown whole here, so it is "
                               "kept as stored; the other fields can be changed."),
              std::string::npos)
        << browsed.err;
    // Saving the city must not write back the name as it could be shown, or the first letter would
    // be lost in the database.
    EXPECT_EQ(rows(), rowsWith(ROWS, 2, "3 30 \u00D8degaard Rome"));
}

// The README's block of that walk-through, run command by command in a shell from a
// directory where build/kit/scrkit is: each command's output (standard error too) as shown.
TEST(FillModesReadme, TypedWalkThroughShowsItsOutput) {
    const auto readme = testsupport::readFileBytes(fs::path(SOURCE_DIR) / "README.md");
    ASSERT_TRUE(readme.has_value());
    // The block is found by its fence and first command, so text may be added before it, but
    // changing that command's beginning means changing this search too.
    const std::size_t start = readme->find("```\n$ printf 'Surname ");
    ASSERT_NE(start, std::string::npos) << "the README's typed walk-through";
    // The search starts 4 characters on, behind the opening fence and its line break, so that it
    // finds the closing one.
    const std::size_t end = readme->find("\n```\n", start + 4);
    ASSERT_NE(end, std::string::npos);
    ScratchDirectory scratch;
    fs::create_directories(scratch.path / "build/kit");
    // The README calls the program as build/kit/scrkit. A link at that place under the scratch
    // directory lets its commands run unaltered.
    fs::create_symlink(SCRKIT_PATH, scratch.path / "build/kit/scrkit");
    // The length end - start - 3 runs from start + 4 up to and including the line break before the
    // closing fence, so the last line of output is kept whole.
    std::istringstream lines(readme->substr(start + 4, end - start - 3));
    std::string line;
    std::string command;
    std::string shown;
    const auto run = [&] {
        // Nothing has been gathered yet when the first "$ " line is met, so the first call has no
        // command to run.
        if (command.empty()) return;
        // The commands share one scratch directory and run in order, since later ones use the
        // files that earlier ones made.
        const RunResult result =
            testsupport::runProgram({"/bin/sh", {"-c", command + " 2>&1"}, "", scratch.path});
        EXPECT_EQ(result.exitStatus, 0) << command;
        std::string out = result.out;  // CSV's lines end in CR LF, which the README shows as lines
        // Only the CR is erased, which moves the LF to the same position, so the search can go on
        // from there.
        for (std::size_t at = 0; (at = out.find("\r\n", at)) != std::string::npos;)
            out.erase(at, 1);
        EXPECT_EQ(out, shown) << command;
    };
    while (std::getline(lines, line)) {
        if (line.starts_with("$ ")) {
            // A command's expected output is complete only when the next command begins, so the
            // one before is run now, ahead of being replaced.
            run();
            command = line.substr(2);
            shown.clear();
        } else {
            shown += line + "\n";
        }
    }
    // No "$ " line follows the last command, so it is run here; without this call its output would
    // go unchecked.
    run();
}

TEST_F(FillModesTest, FindNeedsAFile) {
    // F7 is refused and "x" only closes the message, so Number keeps its default 42. Without
    // --repeat the form ends after one saved record, and no ESC is needed.
    const RunResult result = fill(F7 + "x" + TAB + "Al" + F10, {});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "scrkit: FORM: Find needs -o FILE\n");
    // With no -o the record goes to standard output, and the refused Find has left the entry
    // undisturbed.
    EXPECT_EQ(result.out, "{\"Number\":\"42\",\"Name\":\"Al\",\"City\":\"Paris\"}\n");
}

// JSON Lines and CSV files are logs others append to: Find and Browse read them, a change
// or delete is refused in the store's words and the file stays as it was.
TEST_F(FillModesTest, FilesOfLinesAreFoundButNotChangedInPlace) {
    struct LinesCase {
        const char* file;
        const char* kind;
    };
    // The records are keyed afresh into each file, so neither kind depends on the other.
    for (const LinesCase c :
         {LinesCase{"club.jsonl", "a JSON Lines file"}, LinesCase{"club.csv", "a CSV file"}}) {
        SCOPED_TRACE(c.file);
        keyFiveInto(c.file);
        // The bytes are kept before the session so that even a rewrite with the same records in
        // another layout would show.
        const std::string before = testsupport::readFileBytes(scratch.path / c.file).value();
        const RunResult result =
            fill(F7 + TAB + "~o" + F10 + PAGE_DOWN + ZED + "x" + F8 + "y" + "x" + ESC + "y" + ESC,
                 {"--repeat", "-o", c.file});
        // "~o" finds Bob and Kowalski; PgDn shows the second. Saving Zed is refused, then the
        // deletion, and an "x" closes each message. Zed is still typed but unsaved, so ESC asks,
        // "y" discards it, and the last ESC leaves Enter mode.
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        const std::string refusal = "scrkit: FORM: " + std::string(c.file) + ": records in " +
                                    c.kind +
                                    " are not changed in place; key into a database (-o club.db) "
                                    "to correct them\n";
        // The refusal comes twice, once for the change and once for the deletion, in the same
        // words.
        EXPECT_EQ(result.err, refusal + refusal + "0 records written to " + c.file + "\n");
        EXPECT_EQ(testsupport::readFileBytes(scratch.path / c.file).value(), before);
    }
}

// A table of an earlier version, without an id column, is changed by its rowid.
TEST_F(FillModesTest, ATableWithoutIdIsChangedByRowid) {
    // Ann's deletion leaves a gap: Bob has rowid 2 and Cy 3, while they are first and second in
    // the table. Changing a record by its position instead of its rowid would therefore touch Bob,
    // or nothing. The numbers are chosen equal to the rowids to make the result easy to read.
    ASSERT_EQ(testsupport::executeSql(
                  scratch.path / "club.db",
                  "CREATE TABLE FORM (\"Number\" TEXT, \"Name\" TEXT, \"City\" TEXT);"
                  "INSERT INTO FORM VALUES ('1', 'Ann', 'Rome'), ('2', 'Bob', 'Oslo');"
                  "DELETE FROM FORM WHERE Name = 'Ann';"
                  "INSERT INTO FORM VALUES ('3', 'Cy', 'Bern');"),
              "");
    const RunResult result =
        fill(F7 + TAB + "Cy" + F10 + ZED + ESC + ESC, {"--repeat", "-o", "club.db"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(rows(), (std::vector<std::string>{"2 2 Bob Oslo", "3 3 Zed Bern"}));
}

// The keys' one table, as fill --help prints it, is the README's and the man page's.
TEST_F(FillModesTest, KeysTableIsTheSameInHelpReadmeAndManPage) {
    // --help needs neither keys nor a database; the form's name that fill() adds does no harm to
    // it.
    const RunResult help = fill("", {"--help"});
    const std::size_t start = help.out.find("Keys, in each mode");
    ASSERT_NE(start, std::string::npos) << help.out;
    // The table ends at the first empty line. The + 1 keeps the line break of its last row, so the
    // documents must hold whole lines, the last one included.
    const std::string keys = help.out.substr(start, help.out.find("\n\n", start) + 1 - start);
    // One row is spelled out so that a heading without rows cannot pass as the table.
    EXPECT_NE(keys.find("  PgDn, Ctrl-N    0 81, 14    the next record found\n"), std::string::npos)
        << keys;
    for (const char* document : {"README.md", "docs/scrkit.1"}) {
        SCOPED_TRACE(document);
        // A document that cannot be read gives an empty text, and the search then fails under its
        // name.
        const std::string text =
            testsupport::readFileBytes(fs::path(SOURCE_DIR) / document).value_or("");
        EXPECT_NE(text.find(keys), std::string::npos);
    }
}

// Two fills and a serve at once on one database: one fill shows a record, the other deletes
// it and serve adds one; the first one's change is refused and nothing is lost.
TEST_F(FillModesTest, TwoFillsAndAServeLoseNothing) {
    keyFiveInto("club.db");
    const std::string database = "club.db";
    testsupport::ServerProcess server;
    // Port 0 lets the system pick a free port, so parallel test runs do not collide; server.port
    // holds the one it got.
    if (!testsupport::startServer(server, SCRKIT_PATH,
                                  {"serve", "--listen", "127.0.0.1:0", "-o", "club.db", "FORM"},
                                  scratch.path)) {
        testsupport::stopServer(server, SIGTERM);
        // Without a server this test has no third writer, so it is skipped, not failed.
        GTEST_SKIP() << "serve does not start here: " << server.err;
    }
    LiveFill changer(scratch.path, {"--repeat", "-o", database});
    LiveFill deleter(scratch.path, {"--repeat", "-o", database});
    // The change is typed but not saved, and F1 holds the session there, so its record is shown
    // with old values when the other fill deletes it.
    changer.type(F7 + "20" + F10 + TAB + "Zed" + F1);
    ASSERT_TRUE(changer.waitFor(BROWSE_SAID)) << changer.err;
    // Record 20 is the only one found, so deleting it returns to Enter mode, where the same script
    // keys in Gus.
    deleter.type(F7 + "20" + F10 + F8 + "y" + "70" + TAB + "Gus" + F10 + F1);
    // The heading for Enter mode, unlike the one for Browse, proves that the deletion went through
    // and that Gus has been taken too.
    ASSERT_TRUE(deleter.waitFor("scrkit: FORM: Enter mode:\n")) << deleter.err;
    // The server adds its record while both fills are still open on the same database.
    const auto answer = testsupport::httpExchange(
        server.port, testsupport::formPost(server.port, "Number=60&Name=Fay&City=Rome"));
    EXPECT_LT(answer.status, 400);
    // The space closes the help, F10 tries to save and is refused, and "x" closes the message. The
    // only record found is gone, so the form is in Enter mode again and takes Hal.
    changer.type(" " + F10 + "x" + "80" + TAB + "Hal" + F10 + ESC);
    EXPECT_EQ(changer.finish(), 0) << changer.err;
    deleter.type(" " + ESC);
    EXPECT_EQ(deleter.finish(), 0) << deleter.err;
    testsupport::stopServer(server, SIGTERM);
    EXPECT_NE(changer.err.find("Someone else deleted this record."), std::string::npos)
        << changer.err;
    // Sorted by name, the list does not depend on which program stored its record first. Bob is
    // the one missing, and Fay, Gus and Hal come from three different processes.
    std::vector<std::string> names = rows("SELECT Name FROM FORM ORDER BY Name");
    EXPECT_EQ(names,
              (std::vector<std::string>{"Ann", "Cy", "Dan", "Fay", "Gus", "Hal", "Kowalski"}));
    // One entry is expected: the refused change must not be recorded as if it had been made.
    EXPECT_EQ(rows("SELECT id, kind FROM FORM_changes"), (std::vector<std::string>{"2 delete"}));
}

}  // namespace
