// scrkit serve as a whole, over loopback only: the start lines and refusals, the page and
// its headers, records taken and refused, the limits, the signals that stop it, and a load
// of concurrent clients that leaves exactly the sound records in the file, also when the
// server is killed in the middle of it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/definition_bytes.h"
#include "tests/support/http_client.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/server_process.h"
#ifdef HAVE_SQLITE_ROWS
#include "tests/support/sqlite_rows.h"
#endif

namespace {

using namespace std::chrono_literals;
using testsupport::formPost;
using testsupport::headerOf;
using testsupport::HttpAnswer;
using testsupport::HttpConnection;
using testsupport::httpExchange;
using testsupport::httpRequest;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::ServerProcess;
using testsupport::urlEncoded;
using testsupport::writeFileBytes;
using Clock = std::chrono::steady_clock;

// The tests compare this text with the header as a whole, so a change in the server's policy, even
// in the order of its parts, has to be made here too. script-src 'self' is what lets the page load
// /form.js.
const std::string CONTENT_SECURITY_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; form-action 'self'; "
    "base-uri 'none'; frame-ancestors 'none'";

// FORM: "Number" (numeric, necessary, 5 cells, default 42), "Name" (necessary, 8 cells),
// "City" (8 cells, default Paris) and "Limit" (numeric, 6 cells).
void writeServedForm(const std::filesystem::path& directory) {
    // Each label is 9 characters long and starts at column 3, so the cells begin at column 12, the
    // second number of each definition below. The first number is the row and the third the
    // length.
    std::string screen = testsupport::filledScreen(' ', 0x17);
    testsupport::putText(screen, 2, 3, "Number : _____", 0x1F);
    testsupport::putText(screen, 3, 3, "Name   : ________", 0x1F);
    testsupport::putText(screen, 4, 3, "City   : ________", 0x1F);
    testsupport::putText(screen, 5, 3, "Limit  : ______", 0x1F);
    writeFileBytes(directory / "FORM.SCR", testsupport::imageFile(screen));
    // After row, column and length come the marks for numeric and for necessary, where -1 means
    // yes and 0 no, and then the default. Number has both marks, Name only the second and Limit
    // only the first.
    writeFileBytes(directory / "FORM.DEF", testsupport::definitionBytes({{2, 12, 5, -1, -1, "42"},
                                                                         {3, 12, 8, 0, -1, ""},
                                                                         {4, 12, 8, 0, 0, "Paris"},
                                                                         {5, 12, 6, -1, 0, ""}}));
}

struct Values {
    std::string number, name, city, limit;
};

std::string formBody(const Values& v) {
    // All four names are sent even when a value is empty, because the server answers 400 to a body
    // that lacks one. The values are encoded and the names are not, as these contain nothing that
    // needs it.
    return "Number=" + urlEncoded(v.number) + "&Name=" + urlEncoded(v.name) +
           "&City=" + urlEncoded(v.city) + "&Limit=" + urlEncoded(v.limit);
}

// The line of JSON Lines a sound record becomes (texts without trailing blanks).
std::string jsonLine(const Values& v) {
    // The values are put in without any escaping, so this works only for texts free of quotes,
    // backslashes and control characters. They have to be given as they are saved: "Paris" where
    // the post held "Paris   ".
    return "{\"Number\":\"" + v.number + "\",\"Name\":\"" + v.name + "\",\"City\":\"" + v.city +
           "\",\"Limit\":\"" + v.limit + "\"}";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops the line feeds and also returns a last line that has none, so the result does
    // not show whether the text ended properly. killUnderLoad checks that separately. An empty
    // text gives no lines.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test has its own scratch directory with the form in it and one server at a time. A test may
// call start again after stop, and the files written by the earlier run are then still there.
class ServeTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    ServerProcess server;
    void SetUp() override { writeServedForm(scratch.path); }

    void start(std::vector<std::string> options = {"-o", "out.jsonl"}) {
        // Port 0 lets the system choose a free port, so tests running side by side do not collide;
        // the chosen one is read from server.port. The options are a copy, and the form is added
        // last as the operand.
        options.insert(options.begin(), {"serve", "--listen", "127.0.0.1:0"});
        options.push_back("FORM");
        ASSERT_TRUE(testsupport::startServer(server, SCRKIT_PATH, options, scratch.path))
            << server.err;
    }
    // Tests that have signalled the process themselves pass 0 and only collect how it ended.
    RunResult stop(int signal = SIGTERM) { return testsupport::stopServer(server, signal); }
    std::string file(const std::string& name = "out.jsonl") {
        // A file that does not exist gives this word instead of an empty text, so that a
        // comparison with "" proves that the file is there.
        return readFileBytes(scratch.path / name).value_or("<missing>");
    }
    HttpAnswer post(const std::string& body) {
        return httpExchange(server.port, formPost(server.port, body));
    }
    // The body comes further down, after sendLoad and Sent, which it uses.
    void killUnderLoad(int clients);
};

TEST_F(ServeTest, StartsSaysWhereAndStopsWithTheCount) {
    // Each of the three signals has to bring the same orderly end. The rounds share one output
    // file; only a GET is sent, so the count stays 0.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        start();
        EXPECT_EQ(server.err, "scrkit: serving FORM at http://127.0.0.1:" +
                                  std::to_string(server.port) + "/ (Ctrl-C stops)\n");
        EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/", server.port)).status, 200);
        const RunResult ended = stop(signal);
        EXPECT_EQ(ended.exitStatus, 0);
        // The line feed in front of the number ties it to the start of a line; without it, "10
        // records" would pass as "0 records".
        EXPECT_TRUE(ended.err.ends_with("\n0 records written to out.jsonl\n")) << ended.err;
    }
}

TEST_F(ServeTest, SaysWhenTheFormIsOpenToTheNetwork) {
    struct ListenCase {
        const char* listen;
        std::string url;      // the host part of the serving line's URL
        std::string network;  // the address of the second line; empty when there is none
    };
    const ListenCase cases[] = {{"0.0.0.0:0", "127.0.0.1", "0.0.0.0"}, {"[::1]:0", "[::1]", ""}};
    for (const ListenCase& c : cases) {
        SCOPED_TRACE(c.listen);
        if (!testsupport::startServer(server, SCRKIT_PATH,
                                      {"serve", "--listen", c.listen, "-o", "out.jsonl", "FORM"},
                                      scratch.path)) {
            // Only the IPv6 case may fail to start, on a machine that lacks it. For the IPv4 case
            // this is a failure.
            EXPECT_NE(std::string(c.listen), "0.0.0.0:0") << server.err;
            stop();
            continue;  // no IPv6 here
        }
        const std::string port = std::to_string(server.port);
        std::string expected =
            "scrkit: serving FORM at http://" + c.url + ":" + port + "/ (Ctrl-C stops)\n";
        if (!c.network.empty()) {
            expected += "scrkit: FORM is open to the network on " + c.network + ":" + port +
                        "\nscrkit: the records cross the network unencrypted; --tls-cert and "
                        "--tls-key encrypt them\n";
        }
        // The whole error text is compared, so the loopback case also shows that no warning was
        // printed.
        EXPECT_EQ(stop().err, expected + "0 records written to out.jsonl\n");
    }
}

struct RefusalCase {
    const char* title;
    std::vector<std::string> arguments;  // after "serve"
    int exitStatus;
    std::string firstLine;
};

TEST_F(ServeTest, RefusesAFormOutputOrAddressItCannotUse) {
    // A socket of the test itself occupies a port. The address has port 0, so bind picks a free
    // one, and getsockname reads back which. The socket stays open to the end of the test, or the
    // case for an address in use could start a server.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string busy = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // BARE gets the screen without a field file, which makes it a form with no fields.
    std::filesystem::create_directory(scratch.path / "BARE");
    writeFileBytes(scratch.path / "BARE" / "FORM.SCR",
                   readFileBytes(scratch.path / "FORM.SCR").value());
    // The field file of BAD has one record whose length is 0, and the error has to name it as
    // record 1.
    std::filesystem::create_directory(scratch.path / "BAD");
    writeFileBytes(scratch.path / "BAD" / "FORM.SCR",
                   readFileBytes(scratch.path / "FORM.SCR").value());
    writeFileBytes(scratch.path / "BAD" / "FORM.DEF",
                   testsupport::definitionBytes({{2, 12, 0, -1, -1, ""}}));

    // Status 1 is for things that are well named but cannot be used, status 2 for arguments that
    // are wrong in themselves. The name form.def is refused although the file is called FORM.DEF,
    // so that comparison ignores case.
    const RefusalCase cases[] = {
        {"no fields",
         {"-o", "out.jsonl", "BARE/FORM"},
         1,
         "scrkit: BARE/FORM: the form has no fields; mark some with kovrix"},
        {"unsound form", {"-o", "out.jsonl", "BAD/FORM"}, 1, "scrkit: BAD/FORM.DEF: record 1"},
        {"output cannot be opened",
         {"-o", "none/out.jsonl", "FORM"},
         1,
         "scrkit: none/out.jsonl: No such file or directory"},
        {"address in use",
         {"--listen", busy, "-o", "out.jsonl", "FORM"},
         1,
         "scrkit: " + busy + ": Address already in use"},
        {"not an address",
         {"--listen", "8080", "-o", "out.jsonl", "FORM"},
         2,
         "scrkit: --listen 8080: not HOST:PORT, [IPv6]:PORT or :PORT"},
        {"port out of range",
         {"--listen", ":65536", "-o", "out.jsonl", "FORM"},
         2,
         "scrkit: --listen :65536: the port is a number from 0 to 65535"},
        {"no output", {"FORM"}, 2, "scrkit: -o FILE is needed"},
        {"table of a file",
         {"-o", "out.jsonl", "--table", "T", "FORM"},
         2,
         "scrkit: --table is for a database (.db, .sqlite, .sqlite3, --format=sqlite, "
         "postgresql://, postgres:// or --format=postgresql)"},
        {"the form's own field file",
         {"-o", "form.def", "FORM"},
         2,
         "scrkit: form.def: that is the form's own field file"},
        {"a file of another kind",
         {"-o", "old.jsonl", "FORM"},
         1,
         "scrkit: old.jsonl: its last record is not this form's"},
    };
    writeFileBytes(scratch.path / "old.jsonl", "{\"ZIP\":\"1\"}\n");
    // The snapshot is taken after all inputs are written, old.jsonl included, so any difference
    // later comes from the refused runs.
    const auto before = testsupport::directoryContents(scratch.path);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "serve");
        // A refused server ends by itself, so it can be run like any program, without a signal to
        // stop it.
        const RunResult run = testsupport::runProgram({SCRKIT_PATH, arguments, "", scratch.path});
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        EXPECT_TRUE(run.err.starts_with(c.firstLine)) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "out.jsonl"));
    // A refusal may neither create an output file nor touch one that exists.
    EXPECT_EQ(testsupport::directoryContents(scratch.path), before);
    ::close(taken);
}

TEST_F(ServeTest, HelpComesFromTheServer) {
    const RunResult run =
        testsupport::runProgram({SCRKIT_PATH, {"serve", "--help"}, "", scratch.path});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: scrkit serve [--listen=ADDR:PORT] [-o FILE]"))
        << run.out;
    EXPECT_EQ(run.err, "");
}

TEST_F(ServeTest, PageCarriesTheFormAndItsHeaders) {
    start();
    const HttpAnswer page = httpExchange(server.port, httpRequest("GET", "/", server.port));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(headerOf(page, "content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(headerOf(page, "x-content-type-options"), "nosniff");
    EXPECT_EQ(headerOf(page, "content-security-policy"), CONTENT_SECURITY_POLICY);
    EXPECT_TRUE(contains(page.body, "<form method=\"post\">"));
    EXPECT_TRUE(contains(page.body, "<button type=\"submit\">"));
    for (const char* input :
         {"name=\"Number\"", "name=\"Name\"", "name=\"City\"", "value=\"Paris\""}) {
        EXPECT_TRUE(contains(page.body, input)) << input;
    }
    // A plain visit has saved nothing and must not say so.
    EXPECT_FALSE(contains(page.body, "<p>Record"));

    const HttpAnswer head = httpExchange(server.port, httpRequest("HEAD", "/", server.port));
    EXPECT_EQ(head.status, 200);
    // HEAD has to state the length that GET would send, while its own body is empty. The length is
    // taken from the page fetched above, so two fetches have to be equally long.
    EXPECT_EQ(headerOf(head, "content-length"), std::to_string(page.body.size()));
    EXPECT_EQ(headerOf(head, "content-security-policy"), CONTENT_SECURITY_POLICY);
    EXPECT_EQ(head.body, "");

    // No record has been saved in this test: the number shown is taken from the query alone.
    const HttpAnswer saved =
        httpExchange(server.port, httpRequest("GET", "/?saved=7", server.port));
    EXPECT_TRUE(contains(saved.body, "<p>Record 7 saved</p>"));
    stop();
}

#ifdef HAVE_SQLITE_ROWS
// Each page carries a fresh submission token; a record posted twice with one (a retry after
// a lost answer, a double click) is one row of a database, both posts answered 303 to the
// first's id, and a post without one is a new record. A token of another form is refused,
// and a file, which cannot tell, takes a record posted again as a new one.
TEST_F(ServeTest, ARecordPostedTwiceWithItsTokenIsOneRow) {
    start({"-o", "out.db"});
    // Each call fetches the page anew, and with it a new token.
    const auto page = [this] {
        return httpExchange(server.port, httpRequest("GET", "/", server.port)).body;
    };
    const std::string token = testsupport::submissionTokenOf(page());
    // The form of a token is 32 lowercase hexadecimal digits, the same form the refused ones
    // further down break.
    EXPECT_EQ(token.size(), 32U);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    std::set<std::string> tokens = {token};
    for (int fetch = 0; fetch < 5; ++fetch) tokens.insert(testsupport::submissionTokenOf(page()));
    // The set drops duplicates, so the first token and five more make 6 only when all differ.
    EXPECT_EQ(tokens.size(), 6U);
    // Never kept by the browser, so that going back fetches a page with a fresh one.
    EXPECT_EQ(
        headerOf(httpExchange(server.port, httpRequest("GET", "/", server.port)), "cache-control"),
        "no-store");
    // The same body is posted twice to the database and twice more to a file at the end, with its
    // token unchanged.
    const std::string body = formBody({"1", "Ann", "", ""}) + "&submission_token=" + token;
    const HttpAnswer first = post(body);
    EXPECT_EQ(first.status, 303);
    EXPECT_EQ(headerOf(first, "location"), "/?saved=1");
    // This post has no token and becomes row 2, so the repeated post after it can be told from a
    // new record: it has to answer 1, not 3.
    EXPECT_EQ(post(formBody({"2", "Bob", "", ""})).status, 303);
    // Sent again, and twice at once.
    const HttpAnswer again = post(body);
    EXPECT_EQ(again.status, 303);
    EXPECT_EQ(headerOf(again, "location"), "/?saved=1");
    const std::string other = testsupport::submissionTokenOf(page());
    const std::string twice = formBody({"3", "Cy", "", ""}) + "&submission_token=" + other;
    // Two threads post the same token at once, and either may come first. Each writes its own
    // element, and the answers are read only after join. Both have to name row 3.
    HttpAnswer answers[2];
    std::thread second([&] { answers[1] = post(twice); });
    answers[0] = post(twice);
    second.join();
    EXPECT_EQ(answers[0].status, 303);
    EXPECT_EQ(headerOf(answers[0], "location"), "/?saved=3");
    EXPECT_EQ(headerOf(answers[1], "location"), "/?saved=3");
    // The four break the form in different ways: one digit short, capitals, empty, and the right
    // length with a quote at its end. All have to be refused before anything is stored.
    for (const std::string& bad :
         {std::string(31, 'a'), std::string(32, 'A'), std::string(), std::string(31, 'a') + "'"}) {
        const HttpAnswer refused =
            post(formBody({"4", "Di", "", ""}) + "&submission_token=" + urlEncoded(bad));
        EXPECT_EQ(refused.status, 400) << bad;
        EXPECT_EQ(refused.body, "the submission token is not one this server gives\n");
    }
    // Seven sound posts with an acceptable or no token would be too many to expect here: repeats
    // do not count, which leaves Ann, Bob and Cy.
    EXPECT_TRUE(stop().err.ends_with("\n3 records written to out.db\n"));
    // A record posted without a token has NULL in that column, read here as a dash.
    EXPECT_EQ(testsupport::queryRows(scratch.path / "out.db",
                                     "SELECT Name, coalesce(submission_token, '-') FROM FORM "
                                     "ORDER BY rowid"),
              (testsupport::SqlRows{{"Ann", token}, {"Bob", "-"}, {"Cy", other}}));

    // A file keeps no tokens, so the same body is written twice and numbered 1 and 2. The expected
    // lines show that the token is not written either.
    start({"-o", "out.jsonl"});
    EXPECT_EQ(headerOf(post(body), "location"), "/?saved=1");
    EXPECT_EQ(headerOf(post(body), "location"), "/?saved=2");
    stop();
    EXPECT_EQ(file(),
              jsonLine({"1", "Ann", "", ""}) + "\n" + jsonLine({"1", "Ann", "", ""}) + "\n");
}
#endif

// The page that answers a post (a refused record, a failed write) carries the token posted,
// so that sending it again cannot make a second record.
#ifdef HAVE_SQLITE_ROWS
TEST_F(ServeTest, APageAnsweringAPostKeepsItsToken) {
    start({"-o", "out.db"});
    // No page gave this token, but it has the right form, 32 hexadecimal digits, and that is
    // enough for it to be taken.
    const std::string token(32, '7');
    // Number is numeric, so x is refused with 422 and the form comes back with the token.
    const HttpAnswer refused = post(formBody({"x", "Ann", "", ""}) + "&submission_token=" + token);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(testsupport::submissionTokenOf(refused.body), token);
    stop();
}
#endif

struct AnswerCase {
    const char* title;
    std::string request;  // with PORT for the server's port
    int status;
};

std::string withPort(std::string text, int port) {
    // Each round replaces the first PORT left. The digits put in contain no PORT, so the loop
    // ends.
    for (std::size_t at; (at = text.find("PORT")) != std::string::npos;) {
        text.replace(at, 4, std::to_string(port));
    }
    return text;
}

// Behind a reverse proxy: the Host and Origin of --public-origin are taken besides the
// listening address's; another origin is still refused.
TEST_F(ServeTest, TakesThePublicOriginBehindAProxy) {
    // The origin is given with capitals while the requests below use small letters, so the host
    // has to be compared without regard to case.
    start({"-o", "out.jsonl", "--public-origin", "https://Forms.Club.Example"});
    const std::string sound = formBody({"7", "Ann", "", ""});
    // The request is written out by hand so that Host and Origin can be varied independently of
    // each other.
    const auto posted = [&](const std::string& host, const std::string& origin) {
        return httpExchange(server.port,
                            "POST / HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin +
                                "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(sound.size()) + "\r\n\r\n" + sound)
            .status;
    };
    const std::string local = "127.0.0.1:" + std::to_string(server.port);
    // Either host goes with the public origin, and the local origin goes on working. Refused are
    // another origin, the public host over http instead of https, and a foreign host even when the
    // origin is right.
    EXPECT_EQ(posted("forms.club.example", "https://forms.club.example"), 303);
    EXPECT_EQ(posted(local, "https://forms.club.example"), 303);
    EXPECT_EQ(posted(local, "http://" + local), 303);
    EXPECT_EQ(posted("forms.club.example", "https://other.example"), 403);
    EXPECT_EQ(posted("forms.club.example", "http://forms.club.example"), 403);
    EXPECT_EQ(posted("other.example", "https://forms.club.example"), 403);
    EXPECT_EQ(
        httpExchange(server.port, "GET / HTTP/1.1\r\nHost: forms.club.example\r\n\r\n").status,
        200);
    stop();
    std::size_t lines = 0;
    // Three of the posts were answered 303, so the file has three line ends; the refused ones left
    // nothing.
    for (const char c : file()) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 3U);
}

TEST_F(ServeTest, RefusesWhatItDoesNotServe) {
    start();
    const std::string sound = formBody({"7", "Ann", "", ""});
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string ours = "Origin: http://127.0.0.1:PORT\r\n";
    const std::string lengthOfSound = "Content-Length: " + std::to_string(sound.size()) + "\r\n";
    // One byte over the limit of 65536. The chunked case gives the same length as 10001, the
    // hexadecimal form of 65537.
    const std::string big(64 * 1024 + 1, 'x');
    // The text before the digits is 30 bytes long, so the body is exactly 65536 bytes. It is read
    // in full and then refused with 422 for its content, since Limit has 6 cells, and not with 413
    // for its size.
    const std::string limit = "Number=1&Name=Ann&City=&Limit=" + std::string(64 * 1024 - 30, '1');
    std::string manyFields;  // 100 of them, the Host the 101st
    // With Host these make 101 header fields, one too many. The case of 100 cuts off the first
    // line, up to and including its line feed, which leaves 99 and Host.
    for (int i = 0; i < 100; ++i) manyFields += "X-Field-" + std::to_string(i) + ": 1\r\n";
    // The requests are mostly written out by hand, because many are malformed in ways a helper
    // would not produce. Roughly, 400 is for what cannot be read, 403 for a wrong host or origin,
    // 413 and 431 for size, 415 for the content type and 422 for values the form refuses.
    const AnswerCase cases[] = {
        {"other path", "GET /FORM.DEF HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 404},
        {"path upwards", "GET /../FORM.SCR HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 404},
        {"put", "PUT / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + lengthOfSound + "\r\n" + sound, 405},
        {"delete", "DELETE / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 405},
        {"patch", "PATCH / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 405},
        {"options", "OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 405},
        {"trace", "TRACE / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 405},
        {"connect", "CONNECT 127.0.0.1:PORT HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 405},
        {"unreadable line", "GET\r\n\r\n", 400},
        {"unknown method", "BREW / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n", 400},
        {"foreign host", "GET / HTTP/1.1\r\nHost: attacker.example:PORT\r\n\r\n", 403},
        {"no host", "GET / HTTP/1.1\r\n\r\n", 403},
        {"two hosts", "GET / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nHost: localhost:PORT\r\n\r\n",
         400},
        {"localhost", "GET / HTTP/1.1\r\nHost: LocalHost:PORT\r\n\r\n", 200},
        {"IPv6 loopback name", "GET / HTTP/1.1\r\nHost: [::1]:PORT\r\n\r\n", 200},
        {"foreign origin",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nOrigin: http://attacker.example\r\n" + form +
             lengthOfSound + "\r\n" + sound,
         403},
        {"null origin",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nOrigin: null\r\n" + form + lengthOfSound +
             "\r\n" + sound,
         403},
        {"https origin",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nOrigin: https://127.0.0.1:PORT\r\n" + form +
             lengthOfSound + "\r\n" + sound,
         403},
        {"no origin",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + form + lengthOfSound + "\r\n" + sound,
         303},
        {"empty origin",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nOrigin: \r\n" + form + lengthOfSound + "\r\n" +
             sound,
         403},
        {"cross-site fetch",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nSec-Fetch-Site: cross-site\r\n" + form +
             lengthOfSound + "\r\n" + sound,
         403},
        {"same-origin fetch",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + ours + "Sec-Fetch-Site: same-origin\r\n" +
             form + lengthOfSound + "\r\n" + sound,
         303},
        {"head of 101 fields", "GET / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + manyFields + "\r\n",
         431},
        {"head of 100 fields",
         "GET / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" +
             manyFields.substr(manyFields.find('\n') + 1) + "\r\n",
         200},
        {"head over 8 KiB",
         "GET / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nX-Long: " + std::string(8 * 1024, 'z') +
             "\r\n\r\n",
         431},
        {"other content type",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + ours + "Content-Type: text/plain\r\n" +
             lengthOfSound + "\r\n" + sound,
         415},
        {"other charset",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + ours +
             "Content-Type: application/x-www-form-urlencoded; charset=latin1\r\n" + lengthOfSound +
             "\r\n" + sound,
         415},
        {"utf-8 charset",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + ours +
             "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n" + lengthOfSound +
             "\r\n" + sound,
         303},
        {"body over 64 KiB", httpRequest("POST", "/", server.port, ours + form, big), 413},
        {"chunked body over 64 KiB",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + ours + form +
             "Transfer-Encoding: chunked\r\n\r\n10001\r\n" + big + "\r\n0\r\n\r\n",
         413},
        {"body of 64 KiB", httpRequest("POST", "/", server.port, ours + form, limit), 422},
        {"two lengths",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + ours + form + lengthOfSound +
             lengthOfSound + "\r\n" + sound,
         400},
        {"missing name", formPost(server.port, "Number=7&Name=Ann&City="), 400},
        {"unknown name", formPost(server.port, sound + "&Town=Rome"), 400},
        {"repeated name", formPost(server.port, sound + "&Name=Bob"), 400},
        {"bad escape", formPost(server.port, "Number=7&Name=A%4&City=&Limit="), 400},
        {"not UTF-8", formPost(server.port, "Number=7&Name=A%FF&City=&Limit="), 400},
        {"no body", "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + ours + form + "\r\n", 400},
    };
    int saved = 0;
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.title);
        const HttpAnswer answer = httpExchange(server.port, withPort(c.request, server.port));
        EXPECT_EQ(answer.status, c.status) << answer.body;
        // Status 0 means that no answer was read, so there are no headers to check; the comparison
        // above has already failed.
        if (answer.status == 0) continue;
        EXPECT_TRUE(headerOf(answer, "content-type").ends_with("; charset=utf-8"));
        EXPECT_EQ(headerOf(answer, "x-content-type-options"), "nosniff");
        EXPECT_EQ(headerOf(answer, "content-security-policy"), CONTENT_SECURITY_POLICY);
        // An answer of 405 has to list the methods that are allowed.
        if (c.status == 405) {
            EXPECT_EQ(headerOf(answer, "allow"), "GET, HEAD, POST");
        }
        // Every accepted case posts the same record, so counting them is enough to know what the
        // file has to contain.
        if (answer.status == 303) ++saved;
    }
    // After all these requests the server still has to answer an ordinary one.
    EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/", server.port)).status, 200);
    const RunResult ended = stop();
    EXPECT_EQ(ended.exitStatus, 0);
    // The file holds one line for each 303 and nothing from the refused requests. By the table
    // these are three: no origin, a same-origin fetch and the UTF-8 charset.
    EXPECT_EQ(linesOf(file()), std::vector<std::string>(saved, jsonLine({"7", "Ann", "", ""})));
}

TEST_F(ServeTest, SavesASoundRecordAndSeesOtherToItsNumber) {
    start();
    // The number keeps its leading zeros, as it is saved as text, while the blanks after Paris are
    // dropped.
    const HttpAnswer first = post(formBody({"007", "M\xc3\xbcller", "Paris   ", "-1.5"}));
    EXPECT_EQ(first.status, 303);
    EXPECT_EQ(headerOf(first, "location"), "/?saved=1");
    // City is sent empty and stays empty: the default Paris belongs to the page and is not filled
    // in on saving.
    const HttpAnswer second = post(formBody({"8", "Bob", "", ""}));
    EXPECT_EQ(headerOf(second, "location"), "/?saved=2");
    const RunResult ended = stop();
    EXPECT_TRUE(ended.err.ends_with("\n2 records written to out.jsonl\n")) << ended.err;
    EXPECT_EQ(file(), jsonLine({"007", "M\xc3\xbcller", "Paris", "-1.5"}) + "\n" +
                          jsonLine({"8", "Bob", "", ""}) + "\n");
}

#ifdef HAVE_SQLITE_ROWS
// Into a database: the records are rows of the form's table, written as fill writes them.
TEST_F(ServeTest, SavesRecordsAsRowsOfADatabase) {
    start({"-o", "out.db"});
    EXPECT_EQ(post(formBody({"007", "M\xc3\xbcller", "Paris   ", "-1.5"})).status, 303);
    EXPECT_EQ(post(formBody({"8", "Bob", "", ""})).status, 303);
    EXPECT_TRUE(stop().err.ends_with("\n2 records written to out.db\n"));
    // The fifth column is the submission token, null because these posts carried none.
    EXPECT_EQ(testsupport::queryRows(scratch.path / "out.db", "SELECT * FROM FORM ORDER BY rowid"),
              (testsupport::SqlRows{{"007", "M\xc3\xbcller", "Paris", "-1.5", "<null>"},
                                    {"8", "Bob", "", "", "<null>"}}));
}
#endif

TEST_F(ServeTest, RefusedRecordComesBackWithItsProblems) {
    start({"-o", "out.csv"});
    // Each value breaks one rule: x1 is no number, Annabelle has 9 characters for 8 cells, the
    // euro sign is outside what the form can hold, and the last is no number and also has to be
    // escaped in the page.
    const HttpAnswer refused = post(formBody({"x1", "Annabelle", "5 \xe2\x82\xac", "<b>"}));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(headerOf(refused, "content-type"), "text/html; charset=utf-8");
    // Field and message are tied by the same number, problem-1 to problem-4, in the order of the
    // fields. The refused values have to come back as typed, so that the user can correct them.
    for (const char* part :
         {"value=\"x1\"", "value=\"Annabelle\"", "value=\"5 \xe2\x82\xac\"", "value=\"&lt;b&gt;\"",
          "aria-invalid=\"true\" aria-describedby=\"problem-1\"",
          "aria-invalid=\"true\" aria-describedby=\"problem-4\"",
          "<p id=\"problem-1\">Number must be a number.</p>",
          "<p id=\"problem-2\">Name takes at most 8 characters.</p>",
          "<p id=\"problem-3\">City cannot hold the character U+20AC.</p>",
          "<p id=\"problem-4\">Limit must be a number.</p>"}) {
        EXPECT_TRUE(contains(refused.body, part)) << part;
    }
    // Number and Name are necessary, so an empty record is refused too.
    EXPECT_EQ(post(formBody({"", "", "", ""})).status, 422);
    EXPECT_TRUE(stop().err.ends_with("\n0 records written to out.csv\n"));
    // The file exists but is empty: not even the CSV header is written before the first sound
    // record.
    EXPECT_EQ(file("out.csv"), "");
}

TEST_F(ServeTest, FailedWriteIs503AndTheRecordStaysOnThePage) {
    // On Linux every write to this device fails for lack of space, which gives a failed write
    // without filling a disk.
    start({"-o", "/dev/full"});
    const HttpAnswer failed = post(formBody({"1", "Ann", "Rome", ""}));
    EXPECT_EQ(failed.status, 503);
    EXPECT_TRUE(
        contains(failed.body, "<p>The record was not written: No space left on device.</p>"));
    // The value typed has to be on the page with the error, or the user would lose the record.
    EXPECT_TRUE(contains(failed.body, "value=\"Rome\""));
    EXPECT_TRUE(stop().err.ends_with("\n0 records written to /dev/full\n"));
}

TEST_F(ServeTest, AnUnreadBodyIsNeverTakenAsARequest) {
    start();
    // The body is itself a complete and sound POST. If the server answered the head, left the body
    // unread and kept the connection, it would take these bytes as the next request and save a
    // record.
    const std::string inner = formPost(server.port, formBody({"9", "Eve", "", ""}));
    const std::string lengthOfInner = "Content-Length: " + std::to_string(inner.size()) + "\r\n";
    // Two ways to reach an answer without the body being used: a POST refused for its headers, and
    // a GET that announces a body.
    const std::string heads[] = {
        "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
            "\r\nOrigin: http://attacker.example\r\nContent-Type: text/plain\r\n" + lengthOfInner +
            "\r\n",
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) + "\r\n" +
            lengthOfInner + "\r\n",
    };
    for (const std::string& head : heads) {
        HttpConnection connection(server.port);
        ASSERT_TRUE(testsupport::sendBytes(connection, head));
        // The answer has to come from the head alone, as nothing of the body has been sent yet.
        const HttpAnswer answer = testsupport::readAnswer(connection, 5s);
        EXPECT_NE(answer.status, 0);
        // The result is not checked, since the server may already have closed the connection.
        testsupport::sendBytes(connection, inner);  // the body, in a packet of its own
        // Status 0 means that no second answer came, so the body was not taken as a request.
        EXPECT_EQ(testsupport::readAnswer(connection, 2s).status, 0);
    }
    EXPECT_TRUE(stop().err.ends_with("\n0 records written to out.jsonl\n"));
    EXPECT_EQ(file(), "");
}

TEST_F(ServeTest, ClosesAConnectionIdleForFiveSeconds) {
    start();
    // The first connection never sends a byte, the second is used once, and both have to be closed
    // when idle.
    HttpConnection idle(server.port);
    HttpConnection used(server.port);
    const Clock::time_point began = Clock::now();
    ASSERT_TRUE(testsupport::sendBytes(used, httpRequest("GET", "/", server.port)));
    EXPECT_EQ(testsupport::readAnswer(used, 5s).status, 200);
    // The limits of 4 and 9 seconds leave room around the five on a busy machine. The used
    // connection went idle only moments after the other was opened, so it has to close soon after
    // it.
    EXPECT_TRUE(testsupport::closedWithin(idle, 9s));
    EXPECT_GE(Clock::now() - began, 4s);
    EXPECT_TRUE(testsupport::closedWithin(used, 2s));
    stop();
}

TEST_F(ServeTest, CutsOffARequestStillArrivingAfterTenSeconds) {
    start();
    HttpConnection slow(server.port);
    // The extra header makes the head longer than can be sent in the time. The loop also leaves
    // out its last four bytes, the blank line, so the request is never complete and an answer
    // cannot be the reason for the end.
    const std::string head =
        httpRequest("GET", "/", server.port, "X-Slow: " + std::string(20, 'z') + "\r\n");
    const Clock::time_point firstByte = Clock::now();
    bool cutOff = false;
    // One byte every 1.5 s: every read of it comes well within the idle time.
    for (std::size_t i = 0; i + 4 < head.size() && Clock::now() - firstByte < 15s; ++i) {
        // closedWithin serves as the pause between bytes as well: it waits up to 1.5 seconds for
        // the end. A failed send is the other sign that the server has closed.
        if (!testsupport::sendBytes(slow, head.substr(i, 1)) ||
            testsupport::closedWithin(slow, 1500ms)) {
            cutOff = true;
            break;
        }
    }
    const auto after = Clock::now() - firstByte;
    EXPECT_TRUE(cutOff);
    // The end has to come near ten seconds; bytes arriving all along must not put it off.
    EXPECT_GE(after, 9s);
    EXPECT_LE(after, 13s);
    EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/", server.port)).status, 200);
    stop();
}

TEST_F(ServeTest, PastMaxConnectionsAnswers503ThenServesAgain) {
    start({"--max-connections", "3", "-o", "out.jsonl"});
    // The pointers let a single connection be closed early, by resetting its element.
    std::vector<std::unique_ptr<HttpConnection>> holding;
    for (int i = 0; i < 3; ++i) {
        holding.push_back(std::make_unique<HttpConnection>(server.port));
        // Heads without an end keep all three places occupied.
        ASSERT_TRUE(testsupport::sendBytes(*holding.back(), "GET / HTTP/1.1\r\n"));  // unfinished
    }
    // The pause gives the server time to take the three connections before the fourth arrives. The
    // later one gives it time to notice that a place is free.
    std::this_thread::sleep_for(200ms);
    const HttpAnswer refused = httpExchange(server.port, httpRequest("GET", "/", server.port), 3s);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(headerOf(refused, "connection"), "close");
    // Closing one of the three frees its place, and the next request has to be served.
    holding.front().reset();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/", server.port), 3s).status, 200);
    holding.clear();
    stop();
}

TEST_F(ServeTest, AnswersTheRequestInFlightWhenStopped) {
    start();
    const std::string request = formPost(server.port, formBody({"5", "Ann", "", ""}));
    // The cut is just behind the blank line, so the first part is a complete head and the second
    // the whole body.
    const std::size_t headEnd = request.find("\r\n\r\n") + 4;
    HttpConnection connection(server.port);
    ASSERT_TRUE(testsupport::sendBytes(connection, request.substr(0, headEnd)));
    // The pauses make sure that the server has read the head before the signal, and has handled
    // the signal before the body arrives. The request is then really under way when the stop
    // comes.
    std::this_thread::sleep_for(300ms);
    ::kill(server.pid, SIGTERM);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(testsupport::sendBytes(connection, request.substr(headEnd)));
    EXPECT_EQ(testsupport::readAnswer(connection, 5s).status, 303);
    // The signal has already been sent, so this only waits for the end.
    const RunResult ended = stop(0);
    EXPECT_EQ(ended.exitStatus, 0);
    EXPECT_TRUE(ended.err.ends_with("\n1 record written to out.jsonl\n")) << ended.err;
    EXPECT_EQ(file(), jsonLine({"5", "Ann", "", ""}) + "\n");
}

// What a client of the load sent and heard.
struct Sent {
    std::string soundLine;  // the JSON line of a sound record, else empty
    // Stays 0 when no answer was read, as for a body cut off midway or a request the killed server
    // never answered.
    int status = 0;
    int number = 0;  // of a 303
};

// The load: clients, each sending its share of requests, a mix of sound records, unsound
// ones, bodies cut off midway, bodies over the limit, wrong methods and foreign origins.
// A client ends early once stopNow is set; saved counts the records answered 303 so far.
std::vector<Sent> sendLoad(int port, int clients, int requests, const std::atomic<bool>& stopNow,
                           std::atomic<int>& saved) {
    // There is one element per request, made before the threads start. Each thread writes only to
    // the elements of its own requests and the vector never grows, so no lock is needed.
    std::vector<Sent> sent(static_cast<std::size_t>(requests));
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            // The clients share the requests by stepping: of 50, client 3 sends 3, 53, 103 and so
            // on. As the steps used are multiples of 10, the last digit stays the same, and a
            // client sends one kind of request throughout.
            for (int k = client; k < requests && !stopNow; k += clients) {
                Sent& s = sent[static_cast<std::size_t>(k)];
                const Values values{std::to_string(k), "R" + std::to_string(k),
                                    "City " + std::to_string(k % 7), ""};
                const std::string body = formBody(values);
                std::string request;
                // The last digit picks the kind: 0 to 4 are sound, 5 to 9 are each refused or cut
                // off in their own way. Half of all requests are thus sound, 1000 of 2000.
                switch (k % 10) {
                    case 5:
                        request = formPost(port, formBody({"x", "R", "", ""}));
                        break;
                    case 6: {  // cut off midway: half the body, then the connection is closed
                        const std::string whole = formPost(port, body);
                        HttpConnection connection(port);
                        // Content-Length still announces the whole body, so the server waits for a
                        // rest that never comes. The connection is closed when it goes out of
                        // scope.
                        testsupport::sendBytes(connection,
                                               whole.substr(0, whole.size() - body.size() / 2));
                        // This goes on with the next request of the loop, past the exchange below,
                        // and leaves the status at 0.
                        continue;
                    }
                    case 7:
                        // Only the length is announced and no body follows, so the refusal has to
                        // come from the number alone.
                        request = httpRequest("POST", "/", port,
                                              "Content-Type: application/x-www-form-urlencoded\r\n"
                                              "Content-Length: 70000\r\n");
                        break;
                    case 8:
                        request = httpRequest("PUT", "/", port, "", body);
                        break;
                    case 9:
                        request = httpRequest("POST", "/", port,
                                              "Origin: http://attacker.example\r\n"
                                              "Content-Type: application/x-www-form-urlencoded\r\n",
                                              body);
                        break;
                    default:
                        request = formPost(port, body);
                        // The line is noted before the request goes out. A record that was written
                        // but never answered can then still be recognised in the file.
                        s.soundLine = jsonLine(values);
                }
                const HttpAnswer answer = httpExchange(port, request);
                s.status = answer.status;
                if (answer.status != 303) continue;
                // The text in front of the number, /?saved=, is 8 characters long: "/?saved=12"
                // gives 12.
                s.number = std::atoi(headerOf(answer, "location").substr(8).c_str());
                ++saved;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return sent;
}

TEST_F(ServeTest, LoadOf50ClientsLeavesExactlyTheSoundRecords) {
    start();
    // This load is to run to its end, so the flag is never set.
    const std::atomic<bool> never{false};
    std::atomic<int> saved{0};
    const std::vector<Sent> sent = sendLoad(server.port, 50, 2000, never, saved);
    // Before it is stopped, the server has to answer once more after the load.
    EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/", server.port)).status, 200);
    const RunResult ended = stop();
    EXPECT_EQ(ended.exitStatus, 0);

    const std::vector<std::string> lines = linesOf(file());
    EXPECT_TRUE(ended.err.ends_with("\n1000 records written to out.jsonl\n")) << ended.err;
    ASSERT_EQ(lines.size(), 1000u);
    // The status that goes with each last digit. 6 is missing because its connection is closed
    // before an answer is read.
    const std::map<int, int> expected = {{5, 422}, {7, 413}, {8, 405}, {9, 403}};
    for (std::size_t k = 0; k < sent.size(); ++k) {
        const Sent& s = sent[k];
        if (k % 10 == 6) continue;
        if (!s.soundLine.empty()) {
            ASSERT_EQ(s.status, 303) << k;
            ASSERT_GE(s.number, 1);
            ASSERT_LE(s.number, 1000);
            // The number in the answer counts from 1 and is the line of the record in the file. A
            // thousand sound records, each found on its own line of a file of a thousand, leave no
            // room for a lost, doubled or mixed line.
            EXPECT_EQ(lines[static_cast<std::size_t>(s.number - 1)], s.soundLine) << k;
        } else {
            EXPECT_EQ(s.status, expected.at(static_cast<int>(k % 10))) << k;
        }
    }
}

// Kills the server under a load of clients, a fifth of the sound records answered.
void ServeTest::killUnderLoad(int clients) {
    // The killer sets this flag to stop the clients; they in turn raise saved, which tells the
    // killer when to act.
    std::atomic<bool> killed{false};
    std::atomic<int> saved{0};
    // The deadline keeps the test from hanging if too few records are answered. The flag is set
    // after the signal, so that the clients keep up the load until the server is gone.
    std::thread killer([&] {
        // In the middle of the run: a fifth of the sound records answered.
        const Clock::time_point deadline = Clock::now() + 20s;
        while (saved < 200 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ::kill(server.pid, SIGKILL);
        killed = true;
    });
    const std::vector<Sent> sent = sendLoad(server.port, clients, 2000, killed, saved);
    killer.join();
    // This shows that the server died of the signal and had not ended before it.
    EXPECT_EQ(stop(0).signal, SIGKILL);

    const std::string content = file();
    // No record may be left half written, so what there is has to end with a line feed.
    EXPECT_TRUE(content.empty() || content.back() == '\n');
    const std::vector<std::string> lines = linesOf(content);
    std::set<std::string> soundLines;
    for (const Sent& s : sent) {
        if (!s.soundLine.empty()) soundLines.insert(s.soundLine);
    }
    // The file may hold records whose answer never arrived, but nothing that was not sent as a
    // sound record.
    for (const std::string& line : lines) EXPECT_TRUE(soundLines.contains(line)) << line;
    int answered = 0;
    for (const Sent& s : sent) {
        if (s.status != 303) continue;
        ++answered;
        // A 303 promises that the record is in the file, even when the server is killed right
        // after it. The answer may therefore go out only once the record is written.
        ASSERT_LE(static_cast<std::size_t>(s.number), lines.size());
        EXPECT_EQ(lines[static_cast<std::size_t>(s.number - 1)], s.soundLine);
    }
    EXPECT_GE(answered, 200);
    // Fewer than all 1000 shows that the kill really came in the middle of the load.
    EXPECT_LT(answered, 1000);
}

TEST_F(ServeTest, KillLeavesWholeRecordsEachAnsweredOneAmongThem) {
    start();
    killUnderLoad(50);
}

TEST_F(ServeTest, KillUnder200ClientsLeavesEachAnsweredRecord) {
    start();
    // The same load spread over four times the clients: each sends at most 10 requests, with more
    // of them open when the kill comes.
    killUnderLoad(200);
}

// Byte streams that try to slip a request past the server: each is sent in one write on one
// connection; the answers are those HTTP gives, nothing after a refused framing is read, and
// no hidden record is saved.
TEST_F(ServeTest, NoRequestIsSmuggledPastTheFraming) {
    start();
    // A complete and sound POST, put behind or inside each request below. If it were ever read as
    // a request, the record of Eve would be in the file.
    const std::string hidden = formPost(server.port, formBody({"9", "Eve", "", ""}));
    const std::string form =
        "Origin: http://127.0.0.1:PORT\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string postHead = "POST / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + form;
    // 4096 bytes of filler move the hidden request away from the start of the body, so that it
    // does not begin where the body does.
    const std::string padded = std::string(4096, 'p') + hidden;
    struct SmugglingCase {
        const char* title;
        std::string bytes;  // with PORT for the server's port
        std::vector<int> statuses;
        bool closed;  // the connection ends after the last answer
    };
    // Where the end of a body cannot be relied on, one refusal has to end the connection, even if
    // both lengths agree. The case with the GET has a clear frame: the GET gets 200, and the POST
    // gets 400 because its body is not the form's fields. The last chunk is 0x11000, or 69632
    // bytes, over the limit of 65536.
    const SmugglingCase cases[] = {
        {"length and chunked",
         postHead + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden,
         {400},
         true},
        {"two lengths",
         postHead + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n" + hidden,
         {400},
         true},
        {"two equal lengths",
         postHead + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n" + hidden,
         {400},
         true},
        {"bad chunk size",
         postHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + hidden,
         {400},
         true},
        {"gzip coding", postHead + "Transfer-Encoding: gzip\r\n\r\n" + hidden, {400}, true},
        {"a POST behind a GET, a whole POST in its body",
         httpRequest("GET", "/", 0) + postHead +
             "Content-Length: " + std::to_string(padded.size()) + "\r\n\r\n" + padded,
         {200, 400},
         false},
        {"a body past the limit", postHead + "Content-Length: 70000\r\n\r\n" + hidden, {413}, true},
        {"a chunked body past the limit",
         postHead + "Transfer-Encoding: chunked\r\n\r\n11000\r\n" + std::string(0x11000, 'a') +
             "\r\n0\r\n\r\n" + hidden,
         {413},
         true},
    };
    for (const SmugglingCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::string bytes = withPort(c.bytes, server.port);
        const std::string get = httpRequest("GET", "/", 0);
        // The GET in the table was built for port 0, which withPort cannot find, so it is replaced
        // here by one for the real port.
        if (bytes.starts_with(get))
            bytes.replace(0, get.size(), httpRequest("GET", "/", server.port));
        HttpConnection connection(server.port);
        // The result is not checked, as the server may close before it has taken all the bytes.
        testsupport::sendBytes(connection, bytes);
        // The answers are read in order from the one connection, one for each status expected.
        for (const int status : c.statuses) {
            EXPECT_EQ(testsupport::readAnswer(connection, 5s).status, status);
        }
        if (c.closed) {
            EXPECT_TRUE(testsupport::closedWithin(connection, 3s));
        } else {
            // Status 0 after half a second means that no further answer came, so nothing inside
            // the body was taken as a request.
            EXPECT_EQ(testsupport::readAnswer(connection, 500ms).status, 0);
        }
    }
    EXPECT_TRUE(stop().err.ends_with("\n0 records written to out.jsonl\n"));
    EXPECT_EQ(file(), "");
}

TEST_F(ServeTest, AnswersPipelinedPostsInOrder) {
    start();
    HttpConnection connection(server.port);
    // All three requests arrive in one write, before any answer has been read. The server has to
    // keep the rest for later and answer in the order sent.
    ASSERT_TRUE(testsupport::sendBytes(connection,
                                       formPost(server.port, formBody({"1", "Ann", "", ""})) +
                                           formPost(server.port, formBody({"2", "Bob", "", ""})) +
                                           httpRequest("GET", "/", server.port)));
    const HttpAnswer first = testsupport::readAnswer(connection, 5s);
    const HttpAnswer second = testsupport::readAnswer(connection, 5s);
    EXPECT_EQ(first.status, 303);
    EXPECT_EQ(headerOf(first, "location"), "/?saved=1");
    EXPECT_EQ(second.status, 303);
    EXPECT_EQ(headerOf(second, "location"), "/?saved=2");
    EXPECT_EQ(testsupport::readAnswer(connection, 5s).status, 200);
    stop();
    // The file keeps the same order as the answers.
    EXPECT_EQ(file(),
              jsonLine({"1", "Ann", "", ""}) + "\n" + jsonLine({"2", "Bob", "", ""}) + "\n");
}

TEST_F(ServeTest, AnswersAPostWhoseSenderHalfClosed) {
    start();
    HttpConnection connection(server.port);
    ASSERT_TRUE(
        testsupport::sendBytes(connection, formPost(server.port, formBody({"3", "Cy", "", ""}))));
    ::shutdown(connection.fd, SHUT_WR);
    // Shutting down the sending side tells the server that no more will come, while this side can
    // still read. The end of input must not be taken as the client having gone.
    const HttpAnswer answer = testsupport::readAnswer(connection, 5s);
    EXPECT_EQ(answer.status, 303);
    EXPECT_EQ(headerOf(answer, "location"), "/?saved=1");
    EXPECT_TRUE(testsupport::closedWithin(connection, 3s));
    stop();
    EXPECT_EQ(file(), jsonLine({"3", "Cy", "", ""}) + "\n");
}

// The server's resident memory, from /proc.
long residentKiB(pid_t pid) {
    std::istringstream status(
        readFileBytes("/proc/" + std::to_string(pid) + "/status").value_or(""));
    for (std::string line; std::getline(status, line);) {
        // The label is 6 characters long, and atol skips the blanks after it and stops at the
        // unit. Without such a line, for instance when the process is gone, the result is -1.
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    }
    return -1;
}

TEST_F(ServeTest, RefusesAHeaderFloodWithItsMemoryBounded) {
    start();
    // Read before the first connection is opened, so that the growth measured includes what the
    // connections themselves take.
    const long before = residentKiB(server.pid);
    std::vector<std::unique_ptr<HttpConnection>> floods;
    for (int i = 0; i < 8; ++i) {
        floods.push_back(std::make_unique<HttpConnection>(server.port));
        // The head is begun properly but never ended, so the server can only refuse it for its
        // size.
        testsupport::sendBytes(*floods.back(), "GET / HTTP/1.1\r\nHost: 127.0.0.1:" +
                                                   std::to_string(server.port) + "\r\n");
    }
    // Lines each well under any line limit, 1 MiB of them on each connection at most.
    const std::string line = "X-Flood: " + std::string(500, 'f') + "\r\n";
    // A line is 511 bytes, and 2048 rounds make 1046528 bytes, just under 1 MiB for each
    // connection. SIZE_MAX marks a connection that takes no more; it is then left out of the later
    // rounds.
    std::vector<std::size_t> sent(floods.size());
    for (int round = 0; round < 2048; ++round) {
        for (std::size_t i = 0; i < floods.size(); ++i) {
            if (sent[i] != SIZE_MAX && !testsupport::sendBytes(*floods[i], line))
                sent[i] = SIZE_MAX;
            if (sent[i] != SIZE_MAX) sent[i] += line.size();
        }
    }
    for (std::size_t i = 0; i < floods.size(); ++i) {
        SCOPED_TRACE(i);
        // The refusal has to be readable although the client was still sending when the server
        // closed.
        EXPECT_EQ(testsupport::readAnswer(*floods[i], 5s).status, 431);
        EXPECT_TRUE(testsupport::closedWithin(*floods[i], 3s));
    }
    const long after = residentKiB(server.pid);
    // 8 MiB were sent; an unbounded head would hold them all. The sanitizers' shadow memory
    // and their quarantine of freed blocks take more of their own.
#ifdef SANITIZED_BUILD
    constexpr long BOUND_KIB = 48 * 1024;
#else
    constexpr long BOUND_KIB = 16 * 1024;
#endif
    // The growth is compared, not the size, so that what the server uses at rest does not matter.
    EXPECT_LT(after - before, BOUND_KIB) << before << " KiB before, " << after << " after";
    EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/", server.port)).status, 200);
    stop();
}

TEST_F(ServeTest, ASecondServerOnThePortIsRefused) {
    start();
    const std::string address = "127.0.0.1:" + std::to_string(server.port);
    const RunResult second =
        testsupport::runProgram({SCRKIT_PATH,
                                 {"serve", "--listen", address, "-o", "second.jsonl", "FORM"},
                                 "",
                                 scratch.path});
    EXPECT_EQ(second.exitStatus, 1);
    // The whole text is compared, so no start line may come before the error.
    EXPECT_EQ(second.err, "scrkit: " + address + ": Address already in use\n");
    // The refused server must not leave an empty output file behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "second.jsonl"));
    // The first server goes on working, untouched by the attempt.
    EXPECT_EQ(post(formBody({"4", "Di", "", ""})).status, 303);
    stop();
}

// Raises this process's open-file limit as far as it goes; returns the soft limit.
rlim_t raisedOpenFileLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // A process may raise its soft limit up to the hard one without special rights. The change is
    // for the whole test process and is not taken back.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // The limit is read again after setting, so the value returned is the one in force even if the
    // change was refused.
    return limit.rlim_cur;
}

TEST_F(ServeTest, AGoodClientIsAnsweredBeside1000SlowOnes) {
    // The limit is raised before the server starts, because a child process inherits it, and the
    // server needs a descriptor for each connection as well.
    const rlim_t files = raisedOpenFileLimit();
    // 100 descriptors are kept back for everything else. A limit of 1024 gives 924 and the test is
    // skipped; from 1100 on it is the full 1000. Limits up to 200 give 0, which avoids a
    // subtraction below zero in an unsigned type.
    const int slowCount = static_cast<int>(std::min<rlim_t>(1000, files > 200 ? files - 100 : 0));
    if (slowCount < 1000) GTEST_SKIP() << "the open-file limit is " << files;
    start();
    std::vector<std::unique_ptr<HttpConnection>> slow;
    for (int i = 0; i < slowCount; ++i)
        slow.push_back(std::make_unique<HttpConnection>(server.port));
    const std::string head = httpRequest("GET", "/", server.port);
    for (std::size_t byte = 0; byte < 3; ++byte) {  // a byte each second from each of them
        // Three bytes from each, a second apart, keep the connections neither idle for five
        // seconds nor open for ten, so the server has to hold them all.
        for (auto& connection : slow) testsupport::sendBytes(*connection, head.substr(byte, 1));
        const Clock::time_point asked = Clock::now();
        const HttpAnswer answer = httpExchange(
            server.port, formPost(server.port, formBody({std::to_string(byte), "Good", "", ""})),
            5s);
        EXPECT_EQ(answer.status, 303);
        // The answer has to come promptly and not only before the 5 seconds allowed for reading
        // it.
        EXPECT_LT(Clock::now() - asked, 2s);
        std::this_thread::sleep_for(1s);
    }
    slow.clear();
    EXPECT_TRUE(stop().err.ends_with("\n3 records written to out.jsonl\n"));
}

// A certificate for 127.0.0.1 made here, its key only the owner's.
void makeCertificate(const std::filesystem::path& directory) {
    // The certificate signs itself, so it can serve as its own authority in tlsExchange. The
    // address has to be in subjectAltName for the client's check of it, and -nodes leaves the key
    // without a passphrase. Making the key can take a while, hence the longer limit of 30 seconds.
    const RunResult made = testsupport::runProgram(
        {"/usr/bin/openssl",
         {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
          "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
         "",
         directory,
         std::chrono::seconds(30)});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    // This replaces all permissions, leaving mode 600, because the server refuses a key that
    // others can read.
    std::filesystem::permissions(directory / "key.pem", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
}

// A request over TLS by a client that checks the server's certificate against cert.pem.
RunResult tlsExchange(const std::filesystem::path& directory, int port,
                      const std::string& request) {
    // With -ign_eof the client goes on reading after its input has ended; otherwise it could quit
    // before the answer. It then ends only when the server closes, so requests have to carry
    // Connection: close. -quiet keeps its own reports out of the output, which starts with the
    // status line.
    return testsupport::runProgram(
        {"/usr/bin/openssl",
         {"s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-CAfile", "cert.pem",
          "-verify_return_error", "-verify_ip", "127.0.0.1", "-quiet", "-ign_eof"},
         request,
         directory});
}

TEST_F(ServeTest, ServesHttpsWithTheCertificateGiven) {
    if (!std::filesystem::exists("/usr/bin/openssl")) GTEST_SKIP() << "no openssl";
    makeCertificate(scratch.path);
    start({"--tls-cert", "cert.pem", "--tls-key", "key.pem", "-o", "out.jsonl"});
    EXPECT_EQ(server.err, "scrkit: serving FORM at https://127.0.0.1:" +
                              std::to_string(server.port) + "/ (Ctrl-C stops)\n");
    const std::string close = "Connection: close\r\n";
    const RunResult page =
        tlsExchange(scratch.path, server.port, httpRequest("GET", "/", server.port, close));
    EXPECT_TRUE(page.out.starts_with("HTTP/1.1 200 OK\r\n")) << page.out << page.err;
    const std::string body = formBody({"6", "Tls", "", ""});
    // Over TLS the server's own origin begins with https, and a POST has to name that one.
    const std::string ours = "Origin: https://127.0.0.1:" + std::to_string(server.port) + "\r\n";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const RunResult saved =
        tlsExchange(scratch.path, server.port,
                    httpRequest("POST", "/", server.port, ours + form + close, body));
    EXPECT_TRUE(saved.out.starts_with("HTTP/1.1 303 See Other\r\n")) << saved.out << saved.err;
    // The same address with http is another origin and is refused.
    const std::string plainOrigin =
        "Origin: http://127.0.0.1:" + std::to_string(server.port) + "\r\n";
    const RunResult foreign =
        tlsExchange(scratch.path, server.port,
                    httpRequest("POST", "/", server.port, plainOrigin + form + close, body));
    EXPECT_TRUE(foreign.out.starts_with("HTTP/1.1 403 Forbidden\r\n")) << foreign.out;

    // A client that speaks plain HTTP to this port gets no HTTP answer at all.
    EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/", server.port), 5s).status, 0);
    EXPECT_TRUE(stop().err.ends_with("\n1 record written to out.jsonl\n"));
    EXPECT_EQ(file(), jsonLine({"6", "Tls", "", ""}) + "\n");
}

TEST_F(ServeTest, RefusesAKeyOthersCanRead) {
    if (!std::filesystem::exists("/usr/bin/openssl")) GTEST_SKIP() << "no openssl";
    makeCertificate(scratch.path);
    // The mode becomes 640, so the group can read the key, which is one permission too many.
    std::filesystem::permissions(scratch.path / "key.pem", std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    const RunResult run =
        testsupport::runProgram({SCRKIT_PATH,
                                 {"serve", "--listen", "127.0.0.1:0", "--tls-cert", "cert.pem",
                                  "--tls-key", "key.pem", "-o", "out.jsonl", "FORM"},
                                 "",
                                 scratch.path});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "scrkit: key.pem: others than its owner can read the key; chmod 600 key.pem\n");
    // The key is checked before the output file is created.
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "out.jsonl"));
}

TEST_F(ServeTest, StopUnder200ClientsAnswersEverySavedRecord) {
    start();
    std::atomic<bool> stopped{false};
    std::atomic<int> saved{0};
    // The signal comes once 300 of the 2000 sound records are answered, in the middle of the load,
    // or after 20 seconds at the latest. The flag then ends the clients early.
    std::thread stopper([&] {
        const Clock::time_point deadline = Clock::now() + 20s;
        while (saved < 300 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ::kill(server.pid, SIGTERM);
        stopped = true;
    });
    const std::vector<Sent> sent = sendLoad(server.port, 200, 4000, stopped, saved);
    stopper.join();
    const RunResult ended = stop(0);
    EXPECT_EQ(ended.exitStatus, 0);
    const std::vector<std::string> lines = linesOf(file());
    // The count printed at the end has to equal the lines in the file, with the singular for
    // exactly one.
    EXPECT_TRUE(ended.err.ends_with("\n" + std::to_string(lines.size()) + " record" +
                                    (lines.size() == 1 ? "" : "s") + " written to out.jsonl\n"))
        << ended.err;
    // Every record in the file was answered 303 with its own number, and no other was.
    std::vector<std::string> answered(lines.size());
    // Each answered record is put in the place its number gives. A line whose client got no 303
    // would leave its place empty, and two answers with the same number would leave another place
    // empty, so the comparison below finds both.
    for (const Sent& s : sent) {
        if (s.status != 303) continue;
        ASSERT_GE(s.number, 1);
        ASSERT_LE(static_cast<std::size_t>(s.number), lines.size());
        answered[static_cast<std::size_t>(s.number - 1)] = s.soundLine;
    }
    EXPECT_EQ(answered, lines);
    // Fewer than 300 would mean that the deadline ended the wait before the load was well under
    // way.
    EXPECT_GE(lines.size(), 300u);
}

}  // namespace

namespace {

TEST_F(ServeTest, ServesThePageScriptAndRefusesToTakeOne) {
    start();
    const HttpAnswer page = httpExchange(server.port, httpRequest("GET", "/", server.port));
    // The page refers to the script by its path instead of containing it, as the policy allows
    // scripts from the server itself only.
    EXPECT_TRUE(contains(page.body, "<script src=\"/form.js\" defer></script>"));
    const HttpAnswer script =
        httpExchange(server.port, httpRequest("GET", "/form.js", server.port));
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(headerOf(script, "content-type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(headerOf(script, "x-content-type-options"), "nosniff");
    EXPECT_EQ(headerOf(script, "content-security-policy"), CONTENT_SECURITY_POLICY);
    EXPECT_TRUE(contains(script.body, "setCustomValidity"));
    const HttpAnswer head = httpExchange(server.port, httpRequest("HEAD", "/form.js", server.port));
    EXPECT_EQ(headerOf(head, "content-length"), std::to_string(script.body.size()));
    const HttpAnswer posted = httpExchange(
        server.port, httpRequest("POST", "/form.js", server.port,
                                 "Content-Type: application/x-www-form-urlencoded\r\n", "a=1"));
    // The script can be read but not posted to, so its list of methods lacks POST, unlike that of
    // the page.
    EXPECT_EQ(posted.status, 405);
    EXPECT_EQ(headerOf(posted, "allow"), "GET, HEAD");
    // The path has to match as a whole; one letter more is not found.
    EXPECT_EQ(httpExchange(server.port, httpRequest("GET", "/form.jsx", server.port)).status, 404);
    EXPECT_EQ(stop().exitStatus, 0);
}

// "Record N saved" names the record by its number in the file (a CSV header not counted,
// what others appended counted) or its row id, and offers another, focused.
TEST_F(ServeTest, NamesASavedRecordByItsNumberOrRowId) {
    start({"-o", "out.csv"});
    EXPECT_EQ(headerOf(post(formBody({"1", "Ann", "", ""})), "location"), "/?saved=1");
    // Two records are added behind the server's back while it runs. The file then has a header and
    // three records, so the next one is number 4, though it is only the second the server took.
    writeFileBytes(scratch.path / "out.csv", file("out.csv") + "9,Eve,,\r\n8,Cy,,\r\n");
    EXPECT_EQ(headerOf(post(formBody({"2", "Bob", "", ""})), "location"), "/?saved=4");
    const HttpAnswer saved =
        httpExchange(server.port, httpRequest("GET", "/?saved=4", server.port));
    EXPECT_TRUE(contains(saved.body,
                         "<p>Record 4 saved</p><p><a class=\"another\" href=\"/\" "
                         "autofocus>Enter another</a></p>"));
    stop();

#ifdef HAVE_SQLITE_ROWS
    start({"-o", "out.db"});
    // The row put in from outside takes row id 1, so the server's first record gets 2. An empty
    // result means that the statement ran without an error.
    ASSERT_EQ(testsupport::executeSql(scratch.path / "out.db",
                                      "INSERT INTO FORM VALUES ('5', 'Old', '', '', NULL)"),
              "");
    EXPECT_EQ(headerOf(post(formBody({"3", "Cy", "", ""})), "location"), "/?saved=2");
    stop();
#endif

    // A device cannot tell a line: the record is saved without a number.
    start({"-o", "/dev/null"});
    // The location keeps its query with nothing after the equals sign, and the page then says that
    // the record is saved, without a number.
    const HttpAnswer unnumbered = post(formBody({"4", "Di", "", ""}));
    EXPECT_EQ(headerOf(unnumbered, "location"), "/?saved=");
    EXPECT_TRUE(
        contains(httpExchange(server.port, httpRequest("GET", "/?saved=", server.port)).body,
                 "<p>Record saved</p>"));
    // Anything that is not a number is ignored, and the page makes no mention of a saved record.
    EXPECT_FALSE(contains(
        httpExchange(server.port, httpRequest("GET", "/?saved=x", server.port)).body, "saved</p>"));
    stop();
}

}  // namespace
