// One table of typed values, three ways: the one checker itself (its unit test holds the same
// values), fill by piped keys and serve by POST. Each value is taken with the same stored form
// or refused with the same words.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "kit/export/html_export.h"
#include "tests/support/http_client.h"
#include "tests/support/key_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/server_process.h"
#include "tests/support/terminal_session.h"

namespace {

using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

constexpr std::string_view DRAWING =
    "\n"
    "  Name    : ________\n"
    "  Initial : _\n"
    "  Amount  : ________\n"
    "  Born    : __________\n"
    "  Kind    : ______\n";

constexpr std::string_view TABLE =
    "[{\"row\":2,\"col\":13,\"length\":8,\"name\":\"name\"},\n"
    " {\"row\":3,\"col\":13,\"length\":1,\"name\":\"initial\"},\n"
    " {\"row\":4,\"col\":13,\"length\":8,\"name\":\"amount\",\"type\":\"decimal\",\"places\":2},\n"
    " {\"row\":5,\"col\":13,\"length\":10,\"name\":\"born\",\"type\":\"date\","
    "\"format\":\"DD.MM.YYYY\"},\n"
    " {\"row\":6,\"col\":13,\"length\":6,\"name\":\"kind\",\"type\":\"choice\","
    "\"choices\":[\"Junior\",\"Adult\",\"Senior\"]}]\n";

const std::vector<std::string> NAMES = {"name", "initial", "amount", "born", "kind"};
const std::vector<std::string> LABELS = {"Name", "Initial", "Amount", "Born", "Kind"};

struct TypedCase {
    std::size_t field;
    std::string typed;
    std::string stored;   // the JSON value of a value taken
    std::string refusal;  // the words of one refused
};

const std::vector<TypedCase> CASES = {
    {0, "Ødegaard", "\"Ødegaard\"", ""},
    {0, "Zoë", "\"Zoë\"", ""},
    {0, "Łukasz", "\"Łukasz\"", ""},
    {0, "€ — Ł", "\"€ — Ł\"", ""},
    {1, "漢", "", "Initial: \"漢\" takes 2 cells; the field has 1"},
    {2, "25.5", "\"25.50\"", ""},
    {2, "25,50", "",
     "Amount: \",\" is not taken here; it holds a number with 2 decimals, such as 25.50"},
    {3, "29.02.2024", "\"2024-02-29\"", ""},
    {3, "29.02.2023", "", "Born: \"29.02.2023\" is not a date: February 2023 has 28 days"},
    {4, "a", "\"Adult\"", ""},
};

RunResult scrkit(const std::filesystem::path& directory, std::vector<std::string> arguments,
                 std::string input = {}) {
    return testsupport::runProgram(
        {SCRKIT_PATH, std::move(arguments), std::move(input), directory, std::chrono::seconds(20)});
}

// The record of one value in its field, the others empty, as a store writes it.
std::string recordLine(const TypedCase& c) {
    std::string line = "{";
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        const bool typed = i >= 2;  // amount, born and kind: empty is null
        line += (i > 0 ? "," : "") + std::string("\"") + NAMES[i] + "\":" +
                (i == c.field ? c.stored
                 : typed      ? "null"
                              : "\"\"");
    }
    return line + "}\n";
}

class TypedEntry : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override {
        writeFileBytes(scratch.path / "club.txt", DRAWING);
        writeFileBytes(scratch.path / "table.json", TABLE);
        ASSERT_EQ(scrkit(scratch.path, {"make", "--fields", "club.txt", "CLUB"}).exitStatus, 0);
        const RunResult defined = scrkit(scratch.path, {"define", "CLUB", "table.json"});
        ASSERT_EQ(defined.exitStatus, 0) << defined.err;
    }
};

TEST_F(TypedEntry, FillByPipedKeysTakesAndRefusesAsTheChecker) {
    for (const TypedCase& c : CASES) {
        SCOPED_TRACE(c.typed);
        const std::string keys = std::string(c.field, '\t') + c.typed + std::string("\0D", 2);
        const RunResult filled = scrkit(scratch.path, {"fill", "CLUB"}, keys);
        if (c.refusal.empty()) {
            EXPECT_EQ(filled.exitStatus, 0) << filled.err;
            EXPECT_EQ(filled.out, recordLine(c));
        } else {
            EXPECT_NE(filled.err.find("scrkit: CLUB: " + c.refusal + "\n"), std::string::npos)
                << filled.err;
        }
    }
}

TEST_F(TypedEntry, ServeByPostTakesAndRefusesAsTheChecker) {
    testsupport::ServerProcess server;
    ASSERT_TRUE(testsupport::startServer(
        server, SCRKIT_PATH, {"serve", "--listen", "127.0.0.1:0", "-o", "out.jsonl", "CLUB"},
        scratch.path))
        << server.err;
    std::string expected;
    for (const TypedCase& c : CASES) {
        SCOPED_TRACE(c.typed);
        std::string body;
        for (std::size_t i = 0; i < LABELS.size(); ++i) {
            body += (i > 0 ? "&" : "") + LABELS[i] + "=" +
                    testsupport::urlEncoded(i == c.field ? c.typed : "");
        }
        const testsupport::HttpAnswer answer =
            testsupport::httpExchange(server.port, testsupport::formPost(server.port, body));
        if (c.refusal.empty()) {
            EXPECT_EQ(answer.status, 303);
            expected += recordLine(c);
        } else {
            EXPECT_EQ(answer.status, 422);
            EXPECT_NE(answer.body.find(kit::escapeHtml(c.refusal)), std::string::npos)
                << answer.body;
        }
    }
    testsupport::stopServer(server, SIGTERM);
    EXPECT_EQ(readFileBytes(scratch.path / "out.jsonl").value_or(""), expected);
}

// In a terminal the field shows what was typed, over the form's cells, and a refusal is said
// on the last row.
TEST_F(TypedEntry, TerminalShowsUnicodeAndSaysRefusals) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    testsupport::TerminalSession session;
    testsupport::startSession(session, {SCRKIT_PATH, {"fill", "CLUB"}, scratch.path});
    ASSERT_TRUE(testsupport::waitForText(session, 2, 3, "Name    : ________"))
        << testsupport::shownRow(session, 2);
    testsupport::typeKeys(session, "Ødegaard");
    EXPECT_TRUE(testsupport::waitForText(session, 2, 13, "Ødegaard"))
        << testsupport::shownRow(session, 2);
    testsupport::typeKeys(session, "\t漢");
    // The wide character takes columns 11 and 12.
    EXPECT_TRUE(testsupport::waitForText(session, 25, 1, "Initial: \"漢"))
        << testsupport::shownRow(session, 25);
    EXPECT_TRUE(testsupport::waitForText(session, 25, 13, "\" takes 2 cells; the field has 1"))
        << testsupport::shownRow(session, 25);
    testsupport::typeKeys(session, "\t2,");
    EXPECT_TRUE(testsupport::waitForText(
        session, 25, 1,
        "Amount: \",\" is not taken here; it holds a number with 2 decimals, such as 25.50"))
        << testsupport::shownRow(session, 25);
    EXPECT_TRUE(testsupport::waitForText(session, 4, 13, "2_______"))
        << testsupport::shownRow(session, 4);
    testsupport::typeKeys(session, "\x1b");
    testsupport::pumpOutput(session, std::chrono::milliseconds(300));
    testsupport::typeKeys(session, "y");
    EXPECT_EQ(testsupport::waitForExit(session), 1);
}

// In a terminal of 24 rows, which does not show row 25, a refusal is said on the lowest row
// no field covers, and the next key gives the row back: row 24 under the club form, row 23
// under a form with a field on row 24.
TEST_F(TypedEntry, TerminalOf24RowsSaysRefusalsOnAFreeRow) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    const std::string lowDrawing = std::string(23, '\n') + "  Amount  : ________\n";
    writeFileBytes(scratch.path / "low.txt", lowDrawing);
    writeFileBytes(
        scratch.path / "low.json",
        "[{\"row\":24,\"col\":13,\"length\":8,\"name\":\"amount\",\"type\":\"decimal\"}]");
    ASSERT_EQ(scrkit(scratch.path, {"make", "--fields", "low.txt", "LOW"}).exitStatus, 0);
    ASSERT_EQ(scrkit(scratch.path, {"define", "LOW", "low.json"}).exitStatus, 0);
    const std::string refusal =
        "Amount: \",\" is not taken here; it holds a number with 2 decimals, such as 25.50";
    struct Case {
        const char* form;
        const char* keys;  // to the amount field and into it
        int amountRow;
        int messageRow;
    };
    for (const Case& c : {Case{"CLUB", "\t\t2,", 4, 24}, Case{"LOW", "2,", 24, 23}}) {
        SCOPED_TRACE(c.form);
        testsupport::TerminalSession session;
        testsupport::SessionRequest request{SCRKIT_PATH, {"fill", c.form}, scratch.path};
        request.rows = 24;
        testsupport::startSession(session, request);
        ASSERT_TRUE(testsupport::waitForText(session, c.amountRow, 3, "Amount  : ________"))
            << testsupport::shownRow(session, c.amountRow);
        testsupport::typeKeys(session, c.keys);
        EXPECT_TRUE(testsupport::waitForText(session, c.messageRow, 1, refusal))
            << testsupport::shownRow(session, c.messageRow);
        testsupport::typeKeys(session, "5");
        EXPECT_TRUE(testsupport::waitForText(session, c.amountRow, 13, "25______"))
            << testsupport::shownRow(session, c.amountRow);
        EXPECT_TRUE(testsupport::waitForText(session, c.messageRow, 1, std::string(80, ' ')))
            << testsupport::shownRow(session, c.messageRow);
        testsupport::typeKeys(session, "\x1b");
        testsupport::pumpOutput(session, std::chrono::milliseconds(300));
        testsupport::typeKeys(session, "y");
        EXPECT_EQ(testsupport::waitForExit(session), 1);
    }
}

// F4's list takes any number of choices: a number or the beginning of a value with Enter
// picks one on any page; Down and Up turn the pages, Esc picks none.
TEST(TypedChoiceList, PicksAmongMoreThanNineChoices) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "m.txt", "\n  Month   : ___\n");
    writeFileBytes(scratch.path / "m.json",
                   "[{\"row\":2,\"col\":13,\"length\":3,\"name\":\"month\",\"type\":\"choice\","
                   "\"choices\":[\"Jan\",\"Feb\",\"Mar\",\"Apr\",\"May\",\"Jun\",\"Jul\","
                   "\"Aug\",\"Sep\",\"Oct\",\"Nov\",\"Dec\"]}]");
    ASSERT_EQ(scrkit(scratch.path, {"make", "--fields", "m.txt", "M"}).exitStatus, 0);
    ASSERT_EQ(scrkit(scratch.path, {"define", "M", "m.json"}).exitStatus, 0);
    const std::string F4 = testsupport::extendedKey(console::SCAN_F4);
    const std::string F10 = testsupport::extendedKey(console::SCAN_F10);
    const struct {
        std::string keys;
        std::string stored;
    } cases[] = {
        {F4 + "11\r" + F10, "\"Nov\""},
        {F4 + testsupport::DOWN + testsupport::UP + "de\r" + F10, "\"Dec\""},
        {F4 + "jx\bu\rl\r" + F10, "\"Jul\""},  // "ju" could be two: more typed
        {F4 + "1\x1b" + F10, "null"},
    };
    for (const auto& c : cases) {
        const RunResult filled = scrkit(scratch.path, {"fill", "M"}, c.keys);
        EXPECT_EQ(filled.exitStatus, 0) << c.stored << ": " << filled.err;
        EXPECT_EQ(filled.out, "{\"month\":" + c.stored + "}\n") << filled.err;
    }
}

}  // namespace

// Inputs are named as records name the fields; a date input posts ISO 8601, a client may post
// the field's own format, and either is checked as one date (a refusal in the field's format).
TEST_F(TypedEntry, ServeTakesIsoDatesAndTheFieldsFormatByName) {
    testsupport::ServerProcess server;
    ASSERT_TRUE(testsupport::startServer(
        server, SCRKIT_PATH, {"serve", "--listen", "127.0.0.1:0", "-o", "out.jsonl", "CLUB"},
        scratch.path))
        << server.err;
    const testsupport::HttpAnswer page =
        testsupport::httpExchange(server.port, testsupport::httpRequest("GET", "/", server.port));
    EXPECT_NE(page.body.find("<input type=\"date\" id=\"field-4\" name=\"born\""),
              std::string::npos)
        << page.body;
    struct DateCase {
        std::string posted;
        int status;
        std::string words;  // a refusal's
    };
    const std::vector<DateCase> cases = {
        {"2024-02-29", 303, ""},
        {"01.03.2024", 303, ""},
        {"2023-02-29", 422,
         "Born: &quot;29.02.2023&quot; is not a date: February 2023 has 28 days"},
        {"2024-13-01", 422, "Born: &quot;01.13.2024&quot; is not a date: there is no month 13"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.posted);
        const std::string body =
            "name=&initial=&amount=&born=" + testsupport::urlEncoded(c.posted) + "&kind=";
        const testsupport::HttpAnswer answer =
            testsupport::httpExchange(server.port, testsupport::formPost(server.port, body));
        EXPECT_EQ(answer.status, c.status);
        if (!c.words.empty()) {
            EXPECT_NE(answer.body.find(c.words), std::string::npos) << answer.body;
        }
    }
    testsupport::stopServer(server, SIGTERM);
    EXPECT_EQ(
        readFileBytes(scratch.path / "out.jsonl").value_or(""),
        "{\"name\":\"\",\"initial\":\"\",\"amount\":null,\"born\":\"2024-02-29\",\"kind\":null}\n"
        "{\"name\":\"\",\"initial\":\"\",\"amount\":null,\"born\":\"2024-03-01\",\"kind\":null}\n");
}
