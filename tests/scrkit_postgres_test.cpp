// scrkit fill and serve -o postgresql://...: records keyed through a pipe or posted into a
// table of a private PostgreSQL server (tests/support/postgres_cluster.h), read back with
// psql; the password of the address on no output; several fills creating one table at
// once, and two serves with three fills on one table; the server stopped (as a crash) and
// started again while fill and serve run.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fed_process.h"
#include "tests/support/key_bytes.h"
#include "tests/support/labelled_form_files.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/process_run.h"
#include "tests/support/scratch_directory.h"
#ifdef HAVE_SERVE
#include "tests/support/http_client.h"
#include "tests/support/server_process.h"
#endif

namespace {

using testsupport::ESC;
using testsupport::F10;
using testsupport::RunResult;
using testsupport::TAB;
using testsupport::UP;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Waits up to ten seconds for condition; whether it came.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// What the process list shows of a process's command line.
std::string commandLineOf(pid_t pid) {
    return testsupport::readFileBytes("/proc/" + std::to_string(pid) + "/cmdline").value_or("");
}

// The keys of a record of ONE: Up (which closes a box still open, and else does nothing on
// the only field), Ctrl-U, the name, F10.
std::string oneKeys(const std::string& name) {
    return UP + testsupport::ctrl('U') + name + F10;
}

class PostgresFillTest : public testsupport::PostgresTest {
protected:
    testsupport::ScratchDirectory scratch;
    void SetUp() override {
        testsupport::PostgresTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        testsupport::writeLabelledForm(scratch.path, "FORM",
                                       {{"Number", 5, true, true, "42"},
                                        {"Name", 12, false, false, ""},
                                        {"City", 12, false, false, ""}});
        testsupport::writeLabelledForm(scratch.path, "ONE", {{"Name", 12, false, false, ""}});
    }
    // The rows of ONE, as psql counts them; "" while fill has not made the table.
    std::string rowCount() {
        return testsupport::runPsql(*cluster, database, R"(SELECT count(*) FROM "ONE")").out;
    }
    std::string uri(bool withPassword = true) {
        return testsupport::tcpUri(*cluster, database, withPassword);
    }
    // "postgresql://scrkit@127.0.0.1:PORT/DATABASE": the address as scrkit shows it.
    std::string shownUri() { return uri(false); }
    // scrkit with these arguments, its environment without the password of the tester and
    // with HOME the scratch directory, and extra variables ("PGPASSWORD=...").
    RunResult scrkit(const std::vector<std::string>& arguments, const std::string& keys,
                     const std::vector<std::string>& variables = {}) {
        std::vector<std::string> words = {"-u", "PGPASSWORD", "-u", "PGSERVICE",
                                          "HOME=" + scratch.path.string()};
        words.insert(words.end(), variables.begin(), variables.end());
        words.push_back(SCRKIT_PATH);
        words.insert(words.end(), arguments.begin(), arguments.end());
        return testsupport::runProgram(
            {"/usr/bin/env", words, keys, scratch.path, std::chrono::seconds(60)});
    }
};

struct PasswordCase {
    const char* title;
    std::vector<std::string> variables;  // of the environment
    bool passwordInUri;
    bool keywords;  // the address as a string of keywords, with the password in it
    bool pgpass;    // ~/.pgpass holds the password
};

const PasswordCase PASSWORD_CASES[] = {
    {"password in the URI", {}, true, false, false},
    {"PGPASSWORD", {"PGPASSWORD"}, false, false, false},
    {"keyword string", {}, false, true, false},
    {"pgpass file", {}, false, false, true},
};

// Records written over 127.0.0.1, the password taken from each place libpq takes it; the
// count line shows the address without it, and no output holds it.
TEST_F(PostgresFillTest, WritesOverTcpAndShowsNoPassword) {
    const std::string keys = TAB + "Ann" + F10 + TAB + "Bob" + TAB + "Rome" + F10 + ESC;
    for (const PasswordCase& c : PASSWORD_CASES) {
        SCOPED_TRACE(c.title);
        sql(R"(DROP TABLE IF EXISTS "FORM")");
        std::vector<std::string> variables;
        if (!c.variables.empty()) variables.push_back("PGPASSWORD=" + cluster->password);
        const std::filesystem::path pgpass = scratch.path / ".pgpass";
        std::filesystem::remove(pgpass);
        if (c.pgpass) {
            testsupport::writeFileBytes(pgpass, "127.0.0.1:" + std::to_string(cluster->port) +
                                                    ":*:scrkit:" + cluster->password + "\n");
            std::filesystem::permissions(
                pgpass, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        std::vector<std::string> arguments = {"fill", "--repeat"};
        std::string shown = shownUri();
        if (c.keywords) {
            shown = "host=127.0.0.1 port=" + std::to_string(cluster->port) +
                    " user=scrkit dbname=" + database;
            arguments.insert(arguments.end(), {"--format", "postgresql", "-o",
                                               shown + " password='" + cluster->password + "'"});
        } else {
            arguments.insert(arguments.end(), {"-o", uri(c.passwordInUri)});
        }
        arguments.push_back("FORM");
        const RunResult result = scrkit(arguments, keys, variables);
        EXPECT_EQ(result.err, "2 records written to " + shown + "\n");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_FALSE(contains(result.out + result.err, cluster->password));
        EXPECT_EQ(sql(R"(SELECT id, "Number", "Name", "City" FROM "FORM" ORDER BY id)"),
                  "1|42|Ann|\n2|42|Bob|Rome\n");
    }
}

// A wrong password, a table of other columns and a missing database are refused with the
// server's or libpq's words, after the address without its password; nothing is written.
TEST_F(PostgresFillTest, RefusalsShowNoPassword) {
    const std::string wrong = "Wrong-" + cluster->password;
    const std::string port = std::to_string(cluster->port);
    struct RefusalCase {
        const char* title;
        std::string address;
        std::string err;
    };
    const RefusalCase cases[] = {
        {"wrong password", "postgresql://scrkit:" + wrong + "@127.0.0.1:" + port + "/" + database,
         "scrkit: " + shownUri() + ": connection to server at \"127.0.0.1\", port " + port +
             " failed: FATAL:  password authentication failed for user \"scrkit\"\n"},
        {"table of other columns", uri(),
         "scrkit: " + shownUri() +
             ": table FORM has no column \"Name\"; it has \"Number\", \"City\"\n"},
        {"missing database",
         "postgresql://scrkit:" + cluster->password + "@127.0.0.1:" + port + "/nowhere",
         "scrkit: postgresql://scrkit@127.0.0.1:" + port +
             "/nowhere: connection to server at \"127.0.0.1\", port " + port +
             " failed: FATAL:  database \"nowhere\" does not exist\n"},
    };
    sql(R"(CREATE TABLE "FORM" ("Number" text, "City" text))");
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.title);
        const RunResult result = scrkit({"fill", "-o", c.address, "FORM"}, TAB + "Ann" + F10);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(contains(result.err, cluster->password));
    }
    EXPECT_EQ(sql(R"(SELECT count(*) FROM "FORM")"), "0\n");
}

// scrkit records reads the table back, in id order, the password on no output.
TEST_F(PostgresFillTest, RecordsReadsTheTableBack) {
    ASSERT_EQ(scrkit({"fill", "--repeat", "-o", uri(), "FORM"},
                     TAB + "Ann" + F10 + TAB + "Bob" + TAB + "Rome" + F10 + ESC)
                  .exitStatus,
              0);
    const RunResult json = scrkit({"records", "--json", "FORM", uri()}, "");
    EXPECT_EQ(json.out,
              "{\"Number\":\"42\",\"Name\":\"Ann\",\"City\":\"\"}\n"
              "{\"Number\":\"42\",\"Name\":\"Bob\",\"City\":\"Rome\"}\n");
    EXPECT_EQ(json.exitStatus, 0);
    EXPECT_EQ(scrkit({"records", "--count", "--find", "Name=Bob", "FORM", uri()}, "").out, "1\n");
    // The log of changes, read back as SQLite's is; none kept yet.
    const RunResult none = scrkit({"records", "--changes", "--csv", "FORM", uri()}, "");
    EXPECT_EQ(none.out, "id,time,kind,old_values\r\n");
    EXPECT_EQ(none.exitStatus, 0);
    sql(R"(INSERT INTO "FORM_changes" VALUES (2, '2027-01-02 18:30:05.25+01', 'change',)"
        R"( '{"Number":"42","Name":"Bob","City":""}'))");
    const RunResult changes = scrkit({"records", "--changes", "FORM", uri()}, "");
    EXPECT_EQ(changes.out,
              "{\"id\":2,\"time\":\"2027-01-02T17:30:05.250Z\",\"kind\":\"change\","
              "\"old_values\":{\"Number\":\"42\",\"Name\":\"Bob\",\"City\":\"\"}}\n");
    EXPECT_EQ(changes.exitStatus, 0) << changes.err;
}

// Fills that start together on a database without the table: one of them makes it, the
// others find it made, and every record is in it once under an id of its own.
TEST_F(PostgresFillTest, FillsStartingTogetherMakeOneTable) {
    constexpr int FILLS = 12;
    constexpr int RECORDS = 20;
    for (int round = 0; round < 5; ++round) {
        database = testsupport::createDatabase(*cluster);
        std::vector<RunResult> results(FILLS);
        std::vector<std::thread> fills;
        for (int f = 0; f < FILLS; ++f) {
            std::string keys;
            for (int r = 0; r < RECORDS; ++r) {
                keys += oneKeys("f" + std::to_string(f) + "-" + std::to_string(r));
            }
            fills.emplace_back([this, f, keys = keys + ESC, &results] {
                results[f] = scrkit({"fill", "--repeat", "-o", uri(), "ONE"}, keys);
            });
        }
        for (std::thread& fill : fills) fill.join();
        for (const RunResult& result : results) {
            EXPECT_EQ(result.err,
                      std::to_string(RECORDS) + " records written to " + shownUri() + "\n");
            EXPECT_EQ(result.exitStatus, 0);
        }
        EXPECT_EQ(sql(R"(SELECT count(*), count(DISTINCT id), count(DISTINCT "Name"),
                                min(id), max(id) FROM "ONE")"),
                  "240|240|240|1|240\n");
    }
}

// The server stopped as by a crash while fill waits: the record submitted then is not
// written, the box says why (without the password) and the record stays on the form; once
// the server is back, submitting it again writes it.
TEST_F(PostgresFillTest, KeepsTheRecordWhileTheServerIsDown) {
    testsupport::FedProcess fill;
    ASSERT_TRUE(testsupport::startFed(fill, SCRKIT_PATH, {"fill", "--repeat", "-o", uri(), "ONE"},
                                      scratch.path, scratch.path / "fill.err"));
    ASSERT_TRUE(testsupport::feed(fill, oneKeys("r1") + oneKeys("r2")));
    ASSERT_TRUE(waitFor([&] { return rowCount() == "2\n"; }));
    // Nor does the process list show the password any more.
    EXPECT_FALSE(contains(commandLineOf(fill.pid), cluster->password));
    EXPECT_TRUE(contains(commandLineOf(fill.pid), "postgresql://scrkit:***"));
    ASSERT_EQ(testsupport::stopServer(*cluster, "immediate").exitStatus, 0);
    ASSERT_TRUE(testsupport::feed(fill, oneKeys("r3")));
    const auto told = [&] {
        return contains(testsupport::readFileBytes(scratch.path / "fill.err").value_or(""),
                        "The record was not written: ");
    };
    EXPECT_TRUE(waitFor(told));
    ASSERT_EQ(testsupport::restartServer(*cluster).exitStatus, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(testsupport::feed(fill, UP + F10));  // the box closed, r3 submitted again
    ASSERT_TRUE(waitFor([&] { return rowCount() == "3\n"; }));
    ASSERT_TRUE(testsupport::feed(fill, oneKeys("r4") + UP + ESC));
    const RunResult ended = testsupport::finishFed(fill);
    EXPECT_EQ(ended.exitStatus, 0);
    EXPECT_TRUE(ended.err.ends_with("\n4 records written to " + shownUri() + "\n")) << ended.err;
    EXPECT_TRUE(contains(ended.err, "The record was not written: " + database +
                                        ": cannot connect: Connection refused."))
        << ended.err;
    EXPECT_FALSE(contains(ended.err, cluster->password));
    EXPECT_EQ(sql(R"(SELECT string_agg("Name", ',' ORDER BY id) FROM "ONE")"), "r1,r2,r3,r4\n");
}

// A way the database server goes down as in a crash.
struct CrashStop {
    const char* name;
    // Stops the server; false (with why) when it could not.
    bool (*stop)(testsupport::PostgresCluster& cluster, std::string& why);
};

const CrashStop CRASH_STOPS[] = {
    {"immediate",
     [](testsupport::PostgresCluster& cluster, std::string& why) {
         const RunResult stopped = testsupport::stopServer(cluster, "immediate");
         why = stopped.err;
         return stopped.exitStatus == 0;
     }},
    {"sigkill", testsupport::killPostmaster},
};

// Each crash test is run for each way down: pg_ctl -m immediate, and the postmaster killed.
class PostgresCrash : public PostgresFillTest, public ::testing::WithParamInterface<CrashStop> {
protected:
    void crash() {
        std::string why;
        EXPECT_TRUE(GetParam().stop(*cluster, why)) << why;
    }
};

INSTANTIATE_TEST_SUITE_P(Stop, PostgresCrash, ::testing::ValuesIn(CRASH_STOPS),
                         [](const ::testing::TestParamInfo<CrashStop>& info) {
                             return std::string(info.param.name);
                         });

// Records keyed without a pause while the server goes down as in a crash and is started
// again: every record fill counts is in the table, none twice, and records are written
// again after the restart.
TEST_P(PostgresCrash, FillLosesNoCountedRecord) {
    constexpr int RECORDS = 400;
    testsupport::FedProcess fill;
    ASSERT_TRUE(testsupport::startFed(fill, SCRKIT_PATH, {"fill", "--repeat", "-o", uri(), "ONE"},
                                      scratch.path, scratch.path / "fill.err"));
    std::atomic<bool> fed{true};
    // The last record is keyed once fill is written to again, below: keyed before, at a
    // loaded machine's pace, it could meet the server still down and be typed over.
    std::thread keys([&] {
        for (int r = 1; r < RECORDS && fed; ++r) {
            fed = testsupport::feed(fill, oneKeys("r" + std::to_string(r)));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    EXPECT_TRUE(waitFor([&] { return std::atoi(rowCount().c_str()) >= 60; }));
    crash();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const RunResult restarted = testsupport::restartServer(*cluster);
    EXPECT_EQ(restarted.exitStatus, 0) << restarted.err;
    keys.join();
    ASSERT_TRUE(fed);
    // Records keyed until one is written: the wait between new connections may still hold
    // off the first after the restart (at most 30 seconds of tries).
    const auto written = [this](const std::string& pattern) {
        return testsupport::runPsql(
                   *cluster, database,
                   R"(SELECT count(*) FROM "ONE" WHERE "Name" LIKE ')" + pattern + "'")
                   .out != "0\n";
    };
    for (int attempt = 0; attempt < 60 && !written("last%"); ++attempt) {
        ASSERT_TRUE(testsupport::feed(fill, oneKeys("last" + std::to_string(attempt))));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(written("last%"));
    const std::string last = "r" + std::to_string(RECORDS);
    ASSERT_TRUE(testsupport::feed(fill, oneKeys(last)));
    EXPECT_TRUE(waitFor([&] { return written(last); }));
    ASSERT_TRUE(testsupport::feed(fill, UP + ESC));
    const RunResult ended = testsupport::finishFed(fill, std::chrono::seconds(60));
    EXPECT_EQ(ended.exitStatus, 0);
    const std::string countLine = " records written to " + shownUri() + "\n";
    ASSERT_TRUE(ended.err.ends_with(countLine)) << ended.err;
    const std::string head = ended.err.substr(0, ended.err.size() - countLine.size());
    const int counted = std::stoi(head.substr(head.rfind('\n') + 1));
    const std::string rows = sql(R"(SELECT count(*), count(DISTINCT "Name") FROM "ONE")");
    const int inTable = std::stoi(rows);
    EXPECT_EQ(rows, std::to_string(inTable) + "|" + std::to_string(inTable) + "\n");
    // A COMMIT whose answer the crash took may be in the table without being counted.
    EXPECT_GE(inTable, counted);
    EXPECT_LE(inTable, counted + 1);
    EXPECT_LT(counted, RECORDS);
    EXPECT_EQ(
        sql(R"(SELECT count(*) FROM "ONE" WHERE "Name" = 'r)" + std::to_string(RECORDS) + "'"),
        "1\n");
    EXPECT_FALSE(contains(ended.err, cluster->password));
}

#ifdef HAVE_SERVE
// serve into PostgreSQL: a record posted is a row; while the server is down a POST is
// answered 503 (its page without the password), and once it is back 303 again.
TEST_F(PostgresFillTest, ServeAnswers503WhileTheServerIsDown) {
    testsupport::ServerProcess server;
    ASSERT_TRUE(testsupport::startServer(server, SCRKIT_PATH,
                                         {"serve", "--listen", "127.0.0.1:0", "-o", uri(), "FORM"},
                                         scratch.path))
        << server.err;
    const auto post = [&server](const std::string& body) {
        return testsupport::httpExchange(server.port, testsupport::formPost(server.port, body));
    };
    EXPECT_EQ(post("Number=1&Name=Ann&City=Rome").status, 303);
    EXPECT_FALSE(contains(commandLineOf(server.pid), cluster->password));
    ASSERT_EQ(testsupport::stopServer(*cluster, "immediate").exitStatus, 0);
    const testsupport::HttpAnswer down = post("Number=2&Name=Bob&City=");
    EXPECT_EQ(down.status, 503);
    EXPECT_TRUE(contains(down.body, "The record was not written")) << down.body;
    EXPECT_FALSE(contains(down.body, cluster->password));
    ASSERT_EQ(testsupport::restartServer(*cluster).exitStatus, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(post("Number=2&Name=Bob&City=").status, 303);
    const RunResult ended = testsupport::stopServer(server, SIGTERM);
    EXPECT_TRUE(ended.err.ends_with("\n2 records written to " + shownUri() + "\n")) << ended.err;
    EXPECT_FALSE(contains(ended.err, cluster->password));
    EXPECT_EQ(sql(R"(SELECT "Number", "Name", "City" FROM "FORM" ORDER BY id)"),
              "1|Ann|Rome\n2|Bob|\n");
}

// A record posted twice with its page's submission token (a retry after a lost answer, a
// double click, or two at once) is one row, each post answered 303 to the first's id; the
// token is a column of the table, which fill writes beside as before.
TEST_F(PostgresFillTest, ServeKeepsOneRowOfAPostSentAgain) {
    ASSERT_EQ(scrkit({"fill", "-o", uri(), "ONE"}, oneKeys("Old") + UP + ESC).exitStatus, 0);
    testsupport::ServerProcess server;
    ASSERT_TRUE(testsupport::startServer(server, SCRKIT_PATH,
                                         {"serve", "--listen", "127.0.0.1:0", "-o", uri(), "ONE"},
                                         scratch.path))
        << server.err;
    const std::string page =
        testsupport::httpExchange(server.port, testsupport::httpRequest("GET", "/", server.port))
            .body;
    const std::string token = testsupport::submissionTokenOf(page);
    ASSERT_EQ(token.size(), 32U) << page;
    const std::string body = "Name=Ann&submission_token=" + token;
    std::vector<testsupport::HttpAnswer> answers(4);
    std::vector<std::thread> posts;
    for (testsupport::HttpAnswer& answer : answers) {
        posts.emplace_back([&] {
            answer =
                testsupport::httpExchange(server.port, testsupport::formPost(server.port, body));
        });
    }
    for (std::thread& post : posts) post.join();
    const testsupport::HttpAnswer again =
        testsupport::httpExchange(server.port, testsupport::formPost(server.port, body));
    for (const testsupport::HttpAnswer& answer : answers) {
        EXPECT_EQ(answer.status, 303);
        EXPECT_EQ(testsupport::headerOf(answer, "location"), "/?saved=2");
    }
    EXPECT_EQ(testsupport::headerOf(again, "location"), "/?saved=2");
    const RunResult ended = testsupport::stopServer(server, SIGTERM);
    EXPECT_TRUE(ended.err.ends_with("\n1 record written to " + shownUri() + "\n")) << ended.err;
    ASSERT_EQ(scrkit({"fill", "-o", uri(), "ONE"}, oneKeys("Bob") + UP + ESC).exitStatus, 0);
    // The posts that found the token there used up ids of the identity: Bob's is later.
    EXPECT_EQ(sql(R"(SELECT id, "Name", coalesce(submission_token, '-') FROM "ONE" ORDER BY id)"
                  " LIMIT 2"),
              "1|Old|-\n2|Ann|" + token + "\n");
    EXPECT_EQ(sql(R"(SELECT "Name", submission_token IS NULL FROM "ONE" WHERE id > 2)"), "Bob|t\n");
}

// Posts one record of ONE for each name on one connection, pipelined in rounds of 50 (which
// serve writes in batches); the status each was answered with (0: none came).
std::vector<int> postNames(int port, const std::vector<std::string>& names) {
    constexpr std::size_t ROUND = 50;
    std::vector<int> statuses;
    std::optional<testsupport::HttpConnection> connection;
    for (std::size_t start = 0; start < names.size(); start += ROUND) {
        const std::size_t end = std::min(names.size(), start + ROUND);
        if (!connection) connection.emplace(port);
        std::string requests;
        for (std::size_t i = start; i < end; ++i) {
            requests += testsupport::formPost(port, "Name=" + names[i]);
        }
        if (!testsupport::sendBytes(*connection, requests)) {
            statuses.resize(end, 0);
            connection.reset();
            continue;
        }
        for (std::size_t i = start; i < end; ++i) {
            const int status =
                testsupport::readAnswer(*connection, std::chrono::seconds(10)).status;
            statuses.push_back(status);
            if (status == 0) {
                statuses.resize(end, 0);
                break;
            }
        }
        if (statuses.back() == 0 || statuses.back() == 503) connection.reset();
    }
    return statuses;
}

// Two serve processes (posted to from four clients each) and three fills, all starting
// together on a database without the table: 10,000 records in all, each in it once, ids
// unique.
TEST_F(PostgresFillTest, TwoServesAndThreeFillsShareOneTable) {
    constexpr int FILLS = 3;
    constexpr int FILL_RECORDS = 200;
    constexpr int CLIENTS = 4;
    constexpr int POSTED = (10000 - FILLS * FILL_RECORDS) / (2 * CLIENTS);
    static_assert(FILLS * FILL_RECORDS + 2 * CLIENTS * POSTED == 10000);
    std::vector<testsupport::ServerProcess> servers(2);
    std::vector<std::thread> started;
    std::vector<bool> up(servers.size());
    for (std::size_t s = 0; s < servers.size(); ++s) {
        started.emplace_back([&, s] {
            up[s] = testsupport::startServer(
                servers[s], SCRKIT_PATH, {"serve", "--listen", "127.0.0.1:0", "-o", uri(), "ONE"},
                scratch.path);
        });
    }
    std::vector<RunResult> filled(FILLS);
    for (int f = 0; f < FILLS; ++f) {
        std::string keys;
        for (int r = 0; r < FILL_RECORDS; ++r) {
            keys += oneKeys("f" + std::to_string(f) + "-" + std::to_string(r));
        }
        started.emplace_back([this, f, keys = keys + ESC, &filled] {
            filled[f] = scrkit({"fill", "--repeat", "-o", uri(), "ONE"}, keys);
        });
    }
    for (std::size_t s = 0; s < servers.size(); ++s) {
        started[s].join();
        ASSERT_TRUE(up[s]) << servers[s].err;
    }
    std::vector<std::vector<int>> answered(2 * CLIENTS);
    std::vector<std::thread> clients;
    for (int c = 0; c < 2 * CLIENTS; ++c) {
        clients.emplace_back([&, c] {
            std::vector<std::string> names;
            for (int i = 0; i < POSTED; ++i) {
                names.push_back("s" + std::to_string(c) + "-" + std::to_string(i));
            }
            answered[c] = postNames(servers[c % 2].port, names);
        });
    }
    for (std::thread& client : clients) client.join();
    for (std::size_t t = servers.size(); t < started.size(); ++t) started[t].join();
    for (const std::vector<int>& statuses : answered) {
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 303), POSTED);
    }
    for (const RunResult& result : filled) {
        EXPECT_EQ(result.err,
                  std::to_string(FILL_RECORDS) + " records written to " + shownUri() + "\n");
    }
    for (testsupport::ServerProcess& server : servers) {
        EXPECT_EQ(testsupport::stopServer(server, SIGTERM).exitStatus, 0);
    }
    EXPECT_EQ(sql(R"(SELECT count(*), count(DISTINCT id), count(DISTINCT "Name") FROM "ONE")"),
              "10000|10000|10000\n");
}

// The database down as in a crash under serve's load, then started: every record answered
// 303 is in the table (once); serve answered 503 while it was down and 303 after.
TEST_P(PostgresCrash, ServeLosesNoAnsweredRecord) {
    testsupport::ServerProcess server;
    ASSERT_TRUE(testsupport::startServer(server, SCRKIT_PATH,
                                         {"serve", "--listen", "127.0.0.1:0", "-o", uri(), "ONE"},
                                         scratch.path))
        << server.err;
    constexpr int CLIENTS = 4;
    std::atomic<bool> restarted{false};
    std::atomic<bool> enough{false};
    std::vector<std::vector<std::pair<std::string, int>>> answered(CLIENTS);
    std::vector<std::thread> clients;
    // Bounded in time, not in rounds: answered 503 at once while serve waits to connect
    // again, a client could spend any number of rounds before the restart is over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int c = 0; c < CLIENTS; ++c) {
        clients.emplace_back([&, c] {
            int afterRestart = 0;
            for (int round = 0;
                 std::chrono::steady_clock::now() < deadline && afterRestart < 100 && !enough;
                 ++round) {
                std::vector<std::string> names;
                for (int i = 0; i < 50; ++i) {
                    names.push_back("c" + std::to_string(c) + "-" + std::to_string(round) + "-" +
                                    std::to_string(i));
                }
                const bool late = restarted;
                const std::vector<int> statuses = postNames(server.port, names);
                for (std::size_t i = 0; i < names.size(); ++i) {
                    answered[c].emplace_back(names[i], statuses[i]);
                    if (late && statuses[i] == 303) ++afterRestart;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    EXPECT_TRUE(waitFor([&] { return std::atoi(rowCount().c_str()) >= 500; }));
    crash();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const RunResult started = testsupport::restartServer(*cluster);
    EXPECT_EQ(started.exitStatus, 0) << started.err;
    restarted = true;
    for (std::thread& client : clients) client.join();
    enough = true;
    EXPECT_EQ(testsupport::stopServer(server, SIGTERM).exitStatus, 0);
    std::string names;
    int ok = 0;
    int unavailable = 0;
    for (const auto& client : answered) {
        for (const auto& [name, status] : client) {
            if (status == 303) {
                names += (names.empty() ? "'" : ",'") + name + "'";
                ++ok;
            }
            unavailable += status == 503 ? 1 : 0;
        }
    }
    EXPECT_GT(unavailable, 0);
    EXPECT_EQ(sql(R"(SELECT count(DISTINCT "Name"), count(*) FROM "ONE" WHERE "Name" IN ()" +
                  names + ")"),
              std::to_string(ok) + "|" + std::to_string(ok) + "\n");
    // Served again after the restart: each client's last answers are 303.
    for (const auto& client : answered) {
        ASSERT_FALSE(client.empty());
        EXPECT_EQ(client.back().second, 303);
    }
}
#endif

// No other command loads libpq, nor is scrkit linked with it.
TEST(PostgresLoading, NoOtherCommandLoadsLibpq) {
    const RunResult linked = testsupport::runProgram({"/usr/bin/ldd", {SCRKIT_PATH}, "", {}});
    EXPECT_EQ(linked.exitStatus, 0);
    EXPECT_FALSE(contains(linked.out, "libpq")) << linked.out;
    if (!std::filesystem::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    testsupport::ScratchDirectory scratch;
    testsupport::writeLabelledForm(scratch.path, "FORM", {{"Name", 12, false, false, ""}});
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"check", "FORM"},
          std::vector<std::string>{"fill", "-o", "out.db", "FORM"}}) {
        std::vector<std::string> arguments = {"-f", "-e", "trace=openat", SCRKIT_PATH};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const RunResult traced =
            testsupport::runProgram({"/usr/bin/strace", arguments, "Ann" + F10, scratch.path});
        EXPECT_FALSE(contains(traced.err, "libpq")) << command[0];
        EXPECT_TRUE(contains(traced.err, "openat(")) << traced.err;
    }
}

}  // namespace
