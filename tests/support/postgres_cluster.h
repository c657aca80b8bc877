// A private PostgreSQL server for the tests of the PostgreSQL store: a cluster made by initdb
// in a scratch directory of its own, run by an unprivileged user (initdb refuses the
// superuser), listening on a Unix socket in that directory and on 127.0.0.1 at a free port.
// One cluster serves a whole test binary (a GoogleTest environment), a fresh database each
// test; it is stopped and removed at the end, and by a watchdog should the binary die first.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_run.h"

namespace testsupport {

// The name of the cluster's superuser; its password is PostgresCluster::password.
inline constexpr const char* POSTGRES_USER = "scrkit";

// A cluster: where it lives and how to reach it.
struct PostgresCluster {
    std::filesystem::path binaries;   // initdb, pg_ctl, psql: pg_config --bindir
    std::filesystem::path directory;  // the scratch directory, its socket in it
    std::filesystem::path data;       // the cluster's files
    int port = 0;                     // on 127.0.0.1 and the socket's
    uid_t uid = 0;                    // the user that runs it
    gid_t gid = 0;
    std::string password;   // the superuser's, asked on 127.0.0.1 (SCRAM); none on the socket
    int watchdogPipe = -1;  // closed: the watchdog stops the cluster and removes its directory
    pid_t watchdog = -1;
    int databases = 0;  // made so far, for fresh names
};

// The directory of the PostgreSQL programs (pg_config --bindir), or nothing when they are not
// installed.
std::optional<std::filesystem::path> postgresBinaries();

// Makes and starts a cluster; false with why not.
bool startCluster(PostgresCluster& cluster, std::string& why);

// Stops the server: mode is pg_ctl's ("fast", or "immediate", as a crash). The cluster stays,
// to be started again by restartCluster.
RunResult stopServer(PostgresCluster& cluster, const std::string& mode);
// Starts the stopped server again on the same port.
RunResult restartServer(PostgresCluster& cluster);

// Kills the postmaster with SIGKILL (its pid the first line of postmaster.pid), as a crash
// of the machine's server would, and waits (at most 30 seconds) for the processes it had
// started to end, so that restartServer finds its shared memory free; false with why not.
bool killPostmaster(PostgresCluster& cluster, std::string& why);

// Stops the server and removes the cluster with its directory.
void removeCluster(PostgresCluster& cluster);

// A fresh, empty database of the cluster; its name.
std::string createDatabase(PostgresCluster& cluster);

// The libpq addresses of a database: the socket (keywords, no password needed) and
// 127.0.0.1 (a URI; with the password in it when asked).
std::string socketAddress(const PostgresCluster& cluster, const std::string& database);
std::string tcpUri(const PostgresCluster& cluster, const std::string& database, bool withPassword);

// Runs SQL with psql on the database over the socket: the rows of its last statement, one
// a line, columns split by "|"; the exit status and errors in the result.
RunResult runPsql(const PostgresCluster& cluster, const std::string& database,
                  const std::string& sql);

// The test binary's cluster, started by the environment that main registers; nothing when the
// PostgreSQL programs are missing (postgresSkipReason says so) or it failed to start.
PostgresCluster* testCluster();
const std::string& postgresSkipReason();

// A test against the binary's cluster, in a fresh database of its own. Skipped, with a line
// that says so, where the PostgreSQL programs are missing; failed where they are there and
// the server did not start.
class PostgresTest : public ::testing::Test {
protected:
    PostgresCluster* cluster = nullptr;
    std::string database;
    void SetUp() override;
    // The rows psql prints for sql on the test's database; a failure fails the test.
    std::string sql(const std::string& statements);
};

// Registers the GoogleTest environment that starts testCluster() before the tests and
// removes it after them.
void addPostgresEnvironment();

}  // namespace testsupport
