// The stores of a form with a field table read back as another program reads them: the
// typed SQLite table (typeof() of each column, NULLs, an exact sum of decimals), and the
// label-named table and JSON Lines file an earlier version wrote, written on as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/sqlite_rows.h"
#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testsupport::queryRows;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::SqlRows;
using testsupport::writeFileBytes;

const fs::path EXAMPLES = fs::path(SOURCE_DIR) / "examples";

RunResult scrkit(const fs::path& directory, std::vector<std::string> arguments,
                 std::string input = {}) {
    return testsupport::runProgram(
        {SCRKIT_PATH, std::move(arguments), std::move(input), directory, std::chrono::seconds(60)});
}

// The keys of one club record: name, born, since (day, month, year), membership, amount,
// email, phone and postcode, then F10. A full part of "since" and the membership letter run
// on by themselves; every other field is left by Tab.
std::string clubKeys(const std::vector<std::string>& values) {
    std::string keys;
    for (std::size_t i = 0; i < values.size(); ++i) {
        keys += values[i];
        const bool runsOn = (i == 2 || i == 3) ? values[i].size() == 2 : i == 5;
        if (i + 1 < values.size() && !runsOn) keys += '\t';
    }
    return keys + std::string("\0D", 2);
}

class ClubStore : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override {
        ASSERT_EQ(
            scrkit(scratch.path, {"make", "--fields", (EXAMPLES / "club.txt").string(), "MEMBER"})
                .exitStatus,
            0);
        const RunResult defined =
            scrkit(scratch.path, {"define", "MEMBER", (EXAMPLES / "club_fields.json").string()});
        ASSERT_EQ(defined.exitStatus, 0) << defined.err;
    }
};

TEST_F(ClubStore, TypedTableHoldsTypesNullsAndExactSums) {
    const std::string keys = clubKeys({"Ødegaard", "29.02.2024", "01", "03", "2010", "a", "25,5",
                                       "ann@example.org", "+44 20 7946 0000", "sw1a 1aa"}) +
                             clubKeys({"Zoë", "", "", "", "", "s", "", "", "", ""}) + "\033";
    const RunResult filled =
        scrkit(scratch.path, {"fill", "--repeat", "-o", "club.db", "MEMBER"}, keys);
    ASSERT_EQ(filled.exitStatus, 0) << filled.err;
    const fs::path db = scratch.path / "club.db";
    EXPECT_EQ(queryRows(db,
                        "SELECT name, typeof(amount_paid), amount_paid, born, since, "
                        "membership, postcode FROM member ORDER BY id"),
              (SqlRows{{"Ødegaard", "integer", "2550", "2024-02-29", "2010-03-01", "A", "SW1A 1AA"},
                       {"Zoë", "null", "<null>", "<null>", "<null>", "S", ""}}));
    EXPECT_EQ(queryRows(db,
                        "SELECT typeof(id), typeof(entered_at), typeof(name), typeof(born), "
                        "typeof(email), typeof(phone), typeof(postcode) FROM member WHERE id = 2"),
              (SqlRows{{"integer", "text", "text", "null", "null", "null", "text"}}));
    EXPECT_EQ(queryRows(db,
                        "SELECT count(*) FROM member WHERE entered_at GLOB "
                        "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:"
                        "[0-9][0-9]Z'"),
              (SqlRows{{"2"}}));
    EXPECT_EQ(queryRows(db, "SELECT printf('%.2f', amount_paid / 100.0) FROM member WHERE id = 1"),
              (SqlRows{{"25.50"}}));

    // A thousand amounts of 0.10 sum to exactly 100.00.
    std::string many;
    for (int i = 0; i < 1000; ++i) many += clubKeys({"N", "", "", "", "", "j", "0.10", "", "", ""});
    const RunResult thousand =
        scrkit(scratch.path, {"fill", "--repeat", "-o", "sum.db", "MEMBER"}, many + "\033");
    ASSERT_EQ(thousand.exitStatus, 0) << thousand.err;
    EXPECT_EQ(queryRows(scratch.path / "sum.db", "SELECT sum(amount_paid), count(*) FROM member"),
              (SqlRows{{"10000", "1000"}}));
}

TEST_F(ClubStore, LabelledOutputsOfEarlierVersionsAreWrittenOn) {
    const fs::path db = scratch.path / "old.db";
    ASSERT_EQ(testsupport::executeSql(
                  db,
                  "CREATE TABLE MEMBER (\"Name\" TEXT, \"Born\" TEXT, \"Since\" TEXT, "
                  "\"Since 2\" TEXT, \"Since 3\" TEXT, \"Membership\" TEXT, \"Amount paid\" "
                  "TEXT, \"Email\" TEXT, \"Phone\" TEXT, \"Postcode\" TEXT);"
                  "INSERT INTO MEMBER VALUES ('Bo','','','','','A','5','','','');"),
              "");
    const std::string oldLine =
        "{\"Name\":\"Bo\",\"Born\":\"\",\"Since\":\"\",\"Since 2\":\"\",\"Since 3\":\"\","
        "\"Membership\":\"A\",\"Amount "
        "paid\":\"5\",\"Email\":\"\",\"Phone\":\"\",\"Postcode\":\"\"}\n";
    writeFileBytes(scratch.path / "old.jsonl", oldLine);
    const std::string keys = clubKeys({"Ann", "", "01", "03", "2010", "j", "2,5", "", "", ""});
    for (const char* output : {"old.db", "old.jsonl"}) {
        const RunResult filled = scrkit(scratch.path, {"fill", "-o", output, "MEMBER"}, keys);
        ASSERT_EQ(filled.exitStatus, 0) << output << ": " << filled.err;
    }
    EXPECT_EQ(queryRows(db,
                        "SELECT \"Name\", \"Since\", \"Since 2\", \"Since 3\", \"Membership\", "
                        "\"Amount paid\" FROM MEMBER"),
              (SqlRows{{"Bo", "", "", "", "A", "5"}, {"Ann", "01", "03", "2010", "J", "2,5"}}));
    EXPECT_EQ(readFileBytes(scratch.path / "old.jsonl"),
              oldLine +
                  "{\"Name\":\"Ann\",\"Born\":\"\",\"Since\":\"01\",\"Since 2\":\"03\",\"Since 3\":"
                  "\"2010\",\"Membership\":\"J\",\"Amount paid\":\"2,5\",\"Email\":\"\","
                  "\"Phone\":\"\",\"Postcode\":\"\"}\n");
}

// The records of two members as an earlier version kept them, one text a label: a table of
// labels, a JSON Lines file and a CSV file of the same.
const char* const OLD_TABLE =
    "CREATE TABLE MEMBER (\"Name\" TEXT, \"Born\" TEXT, \"Since\" TEXT, \"Since 2\" TEXT, "
    "\"Since 3\" TEXT, \"Membership\" TEXT, \"Amount paid\" TEXT, \"Email\" TEXT, \"Phone\" "
    "TEXT, \"Postcode\" TEXT);"
    "INSERT INTO MEMBER VALUES ('Bo','','01','03','2010','A','5','','call me','');"
    "INSERT INTO MEMBER VALUES ('Ann','31.12.1990','','','','J','2,5','ann@example.org','',"
    "'SW1A 1AA');";
const char* const OLD_LINES =
    "{\"Name\":\"Bo\",\"Born\":\"\",\"Since\":\"01\",\"Since 2\":\"03\",\"Since 3\":\"2010\","
    "\"Membership\":\"A\",\"Amount paid\":\"5\",\"Email\":\"\",\"Phone\":\"call me\","
    "\"Postcode\":\"\"}\n"
    "{\"Name\":\"Ann\",\"Born\":\"31.12.1990\",\"Since\":\"\",\"Since 2\":\"\",\"Since 3\":\"\","
    "\"Membership\":\"J\",\"Amount paid\":\"2,5\",\"Email\":\"ann@example.org\",\"Phone\":\"\","
    "\"Postcode\":\"SW1A 1AA\"}\n";
const char* const OLD_CSV =
    "Name,Born,Since,Since 2,Since 3,Membership,Amount paid,Email,Phone,Postcode\r\n"
    "Bo,,01,03,2010,A,5,,call me,\r\n"
    "Ann,31.12.1990,,,,J,\"2,5\",ann@example.org,,SW1A 1AA\r\n";

// A store of labels read through the form with a field table gives each value under its own
// name (the three parts of since one date), as the form keeps it where its type takes it and
// as stored where not (a telephone of words); criteria, named by a field's name or label, look
// at that value.
TEST_F(ClubStore, LabelledStoresAreReadBackByTheFormsNames) {
    ASSERT_EQ(testsupport::executeSql(scratch.path / "old.db", OLD_TABLE), "");
    writeFileBytes(scratch.path / "old.jsonl", OLD_LINES);
    writeFileBytes(scratch.path / "old.csv", OLD_CSV);
    const std::string header = "name,born,since,membership,amount_paid,email,phone,postcode\r\n";
    const std::string bo = "Bo,,2010-03-01,A,5.00,,call me,\r\n";
    const std::string ann = "Ann,1990-12-31,,J,2.50,ann@example.org,,SW1A 1AA\r\n";
    const struct {
        std::string find;
        std::string lines;
    } cases[] = {
        {"", bo + ann},
        {"membership=J", ann},
        {"Membership=A", bo},
        {"Amount paid=5", bo},
        {"amount_paid=2.5", ann},
        {"since=01.03.2010", bo},
        {"born=..01.01.2000", ann},
        {"email=~ANN", ann},
        {"phone=~call", bo},
        {"postcode==", bo},
    };
    for (const char* store : {"old.db", "old.jsonl", "old.csv"}) {
        for (const auto& c : cases) {
            std::vector<std::string> arguments = {"records", "--csv"};
            if (!c.find.empty()) arguments.insert(arguments.end(), {"--find", c.find});
            arguments.insert(arguments.end(), {"MEMBER", store});
            const RunResult read = scrkit(scratch.path, arguments);
            EXPECT_EQ(read.exitStatus, 0) << store << ", " << c.find << ": " << read.err;
            EXPECT_EQ(read.out, header + c.lines) << store << ", " << c.find;
            arguments[1] = "--count";
            EXPECT_EQ(scrkit(scratch.path, arguments).out,
                      std::to_string(c.lines.size() == (bo + ann).size() ? 2 : 1) + "\n")
                << store << ", " << c.find;
        }
        EXPECT_EQ(
            scrkit(scratch.path, {"records", "--json", "--find", "name=Bo", "MEMBER", store}).out,
            "{\"name\":\"Bo\",\"born\":\"\",\"since\":\"2010-03-01\",\"membership\":\"A\","
            "\"amount_paid\":\"5.00\",\"email\":\"\",\"phone\":\"call me\",\"postcode\":"
            "\"\"}\n")
            << store;
    }
}

// fill's Find and Browse on a table of labels: found by the form's values, shown each in its
// own field, a change written back a text a label (the fields not edited as they show) and
// told by the form's names, a delete of the row found; the changes table keeps the labels.
TEST_F(ClubStore, BrowseOfALabelledTableChangesTheRightColumns) {
    const fs::path db = scratch.path / "old.db";
    ASSERT_EQ(testsupport::executeSql(db, OLD_TABLE), "");
    const std::string F7 = "\0A"s, F8 = "\0B"s, F10 = "\0D"s;
    const std::string tabs = "\t\t\t\t\t";  // from name on to membership
    const RunResult changed = scrkit(scratch.path, {"fill", "--repeat", "-o", "old.db", "MEMBER"},
                                     F7 + tabs + "J" + F10 + tabs + "\t7" + F10 + "\033\033");
    EXPECT_EQ(changed.exitStatus, 0) << changed.err;
    EXPECT_EQ(changed.err,
              "scrkit: old.db: record 2 changed, it was {\"name\":\"Ann\",\"born\":\"1990-12-31\","
              "\"since\":\"\",\"membership\":\"J\",\"amount_paid\":\"2.50\",\"email\":"
              "\"ann@example.org\",\"phone\":\"\",\"postcode\":\"SW1A 1AA\"}; it is {\"name\":"
              "\"Ann\",\"born\":\"1990-12-31\",\"since\":\"\",\"membership\":\"J\","
              "\"amount_paid\":\"7.00\",\"email\":\"ann@example.org\",\"phone\":\"\","
              "\"postcode\":\"SW1A 1AA\"}\n0 records written to old.db\n");
    const RunResult deleted = scrkit(scratch.path, {"fill", "--repeat", "-o", "old.db", "MEMBER"},
                                     F7 + "\t\t01.03.2010" + F10 + F8 + "y\033");
    EXPECT_EQ(deleted.exitStatus, 0) << deleted.err;
    EXPECT_EQ(queryRows(db, "SELECT rowid, * FROM MEMBER"),
              (SqlRows{{"2", "Ann", "31.12.1990", "", "", "", "J", "7", "ann@example.org", "",
                        "SW1A 1AA"}}));
    EXPECT_EQ(queryRows(db, "SELECT id, kind, old_values FROM MEMBER_changes ORDER BY rowid"),
              (SqlRows{{"2", "change",
                        "{\"Name\":\"Ann\",\"Born\":\"31.12.1990\",\"Since\":\"\",\"Since 2\":"
                        "\"\",\"Since 3\":\"\",\"Membership\":\"J\",\"Amount paid\":\"2,5\","
                        "\"Email\":\"ann@example.org\",\"Phone\":\"\",\"Postcode\":\"SW1A 1AA\"}"},
                       {"1", "delete",
                        "{\"Name\":\"Bo\",\"Born\":\"\",\"Since\":\"01\",\"Since 2\":\"03\","
                        "\"Since 3\":\"2010\",\"Membership\":\"A\",\"Amount paid\":\"5\","
                        "\"Email\":\"\",\"Phone\":\"call me\",\"Postcode\":\"\"}"}}));
}

// scrkit records reads the typed table back as sqlite3 reads it, each value converted as the
// record held it: minor units with their places, NULL empty, dates ISO 8601, without id and
// entered_at among the values; criteria on dates (in the field's format or ISO) and decimals
// (compared as numbers) find what the same SQL finds. The JSON Lines and CSV files of the
// same records are read back alike.
TEST_F(ClubStore, RecordsReadsTheTypedTableBackAsSqliteDoes) {
    const std::string keys =
        clubKeys({"Ødegaard", "29.02.2024", "01", "03", "2010", "a", "25,5", "ann@example.org", "",
                  "sw1a 1aa"}) +
        clubKeys({"Zoë", "31.12.1990", "15", "06", "2015", "j", "7", "", "+44 20 7946 0000", ""}) +
        clubKeys({"Łukasz", "", "", "", "", "s", "", "", "", ""}) + "\033";
    for (const char* output : {"club.db", "club.jsonl", "club.csv"}) {
        const RunResult filled =
            scrkit(scratch.path, {"fill", "--repeat", "-o", output, "MEMBER"}, keys);
        ASSERT_EQ(filled.exitStatus, 0) << output << ": " << filled.err;
    }
    const fs::path db = scratch.path / "club.db";
    // sqlite3's reading of each value as a record holds it, as CSV lines.
    const auto sqliteLines = [&](const std::string& where) {
        std::string lines;
        for (const std::vector<std::string>& row :
             queryRows(db,
                       "SELECT name, ifnull(born, ''), ifnull(since, ''), membership, "
                       "iif(amount_paid IS NULL, '', printf('%.2f', amount_paid / 100.0)), "
                       "ifnull(email, ''), "
                       "ifnull(phone, ''), postcode FROM member WHERE " +
                           where + " ORDER BY id")) {
            for (std::size_t i = 0; i < row.size(); ++i) lines += (i > 0 ? "," : "") + row[i];
            lines += "\r\n";
        }
        return lines;
    };
    const std::string header = "name,born,since,membership,amount_paid,email,phone,postcode\r\n";
    const struct {
        std::vector<std::string> finds;
        std::string where;
    } cases[] = {
        {{}, "1"},
        {{"--find", "amount_paid=25.5"}, "amount_paid = 2550"},
        {{"--find", "amount_paid=7;25,50"}, "amount_paid IN (700, 2550)"},
        {{"--find", "amount_paid=5..30"}, "amount_paid BETWEEN 500 AND 3000"},
        {{"--find", "amount_paid=7,5..25,5"}, "amount_paid BETWEEN 750 AND 2550"},
        {{"--find", "amount_paid=8.."}, "amount_paid >= 800"},
        {{"--find", "born=..01.01.2000"}, "born <= '2000-01-01'"},
        {{"--find", "since=2012-01-01.."}, "since >= '2012-01-01'"},
        {{"--find", "since=01.03.2010"}, "since = '2010-03-01'"},
        {{"--find", "phone=="}, "phone IS NULL"},
        {{"--find", "id=2..3", "--find", "membership=S"}, "id >= 2 AND membership = 'S'"},
    };
    for (const auto& c : cases) {
        for (const char* store : {"club.db", "club.jsonl", "club.csv"}) {
            std::vector<std::string> arguments = {"records", "--csv"};
            arguments.insert(arguments.end(), c.finds.begin(), c.finds.end());
            arguments.insert(arguments.end(), {"MEMBER", store});
            const RunResult read = scrkit(scratch.path, arguments);
            EXPECT_EQ(read.exitStatus, 0) << store << ", " << c.where << ": " << read.err;
            EXPECT_EQ(read.out, header + sqliteLines(c.where)) << store << ", " << c.where;
        }
    }
    EXPECT_EQ(sqliteLines("amount_paid = 2550").substr(0, 10), "Ødegaard,");
    const RunResult refused =
        scrkit(scratch.path, {"records", "--find", "born=1990..", "MEMBER", "club.db"});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.err.find("scrkit: --find born: \"1990..\": the ends of a range are dates "
                               "as DD.MM.YYYY or YYYY-MM-DD\n"),
              0U)
        << refused.err;
}

// fill's Find on the typed form finds by a decimal as a number and shows the record found
// as it was keyed: the date of three parts over them in the field's format, not ISO 8601.
TEST_F(ClubStore, FindShowsATypedRecordAsKeyed) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    const std::string keys =
        clubKeys({"Zoë", "29.02.2024", "01", "03", "2010", "a", "25,5", "", "", ""}) +
        clubKeys({"Bo", "", "", "", "", "j", "7", "", "", ""}) + "\033";
    ASSERT_EQ(
        scrkit(scratch.path, {"fill", "--repeat", "-o", "club.db", "MEMBER"}, keys).exitStatus, 0);
    testsupport::TerminalSession session;
    testsupport::startSession(
        session, {SCRKIT_PATH, {"fill", "--repeat", "-o", "club.db", "MEMBER"}, scratch.path});
    ASSERT_TRUE(testsupport::waitForText(session, 5, 4, "Name        : ___"))
        << testsupport::shownRow(session, 5);
    const std::string F7 = std::string("\x1b[18~");
    testsupport::typeKeys(session, F7);
    testsupport::pumpOutput(session, std::chrono::milliseconds(200));
    testsupport::typeKeys(session, "\t\t\t\t\t\t25.5\x1b[21~");  // F10 finds
    EXPECT_TRUE(testsupport::waitForText(session, 5, 18, "Zoë"))
        << testsupport::shownRow(session, 5);
    EXPECT_TRUE(testsupport::waitForText(session, 6, 18, "29.02.2024"))
        << testsupport::shownRow(session, 6);
    EXPECT_TRUE(testsupport::waitForText(session, 7, 18, "01 03 2010"))
        << testsupport::shownRow(session, 7);
    EXPECT_TRUE(testsupport::waitForText(session, 9, 18, "25.50"))
        << testsupport::shownRow(session, 9);
}

}  // namespace
