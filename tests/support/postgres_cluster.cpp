/*
 * Builds a throwaway PostgreSQL cluster in a temporary directory and hands out databases on it.
 * The registered environment starts it through startCluster and keeps it in a file-wide pointer,
 * which the test fixture reads and TearDown clears. initdb and pg_ctl go through a helper that
 * sheds root, while psql runs as the current user over the socket. Removing the directory is left
 * to a forked shell that waits on a pipe, so the same path serves a normal teardown and a binary
 * that dies.
 */
#include "tests/support/postgres_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

constexpr const char* SETPRIV = "/usr/bin/setpriv";

// A port on 127.0.0.1 that nothing listens on just now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address asks for port 0, so the kernel picks a free one and getsockname tells which. The
    // result stays 0 when either call fails.
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Runs one of the PostgreSQL programs as the cluster's user.
RunResult runAsClusterUser(const PostgresCluster& cluster, const std::string& program,
                           std::vector<std::string> arguments,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const std::string path = (cluster.binaries / program).string();
    if (::geteuid() != 0) return runProgram({path, arguments, "", cluster.directory, timeout});
    // setpriv takes its own options first, then the program, then that program's arguments, so
    // these go in front with the path last: setpriv --reuid=N --regid=N --clear-groups .../initdb
    // -D ... Without root the cluster's user is already the current one and the program is run
    // directly.
    arguments.insert(arguments.begin(),
                     {"--reuid=" + std::to_string(cluster.uid),
                      "--regid=" + std::to_string(cluster.gid), "--clear-groups", path});
    return runProgram({SETPRIV, arguments, "", cluster.directory, timeout});
}

std::string randomPassword() {
    std::random_device device;
    std::string password = "Pw-";
    // Letters and digits only, so that tcpUri can put the password in a URI without %-encoding.
    // Characters easily confused (l, I, O, 0, 1) are left out.
    constexpr std::string_view LETTERS =
        "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::uniform_int_distribution<std::size_t> pick(0, LETTERS.size() - 1);
    for (int i = 0; i < 20; ++i) password += LETTERS[pick(device)];
    return password;
}

// The user that runs the cluster: the superuser may not, so then the package's postgres
// user, else nobody.
void chooseUser(PostgresCluster& cluster) {
    cluster.uid = ::geteuid();
    cluster.gid = ::getegid();
    if (cluster.uid != 0) return;
    if (const passwd* user = ::getpwnam("postgres")) {
        cluster.uid = user->pw_uid;
        cluster.gid = user->pw_gid;
    } else {
        cluster.uid = 65534;
        cluster.gid = 65534;
    }
}

// A process that waits for the end of a pipe the test binary holds: when the binary ends,
// however it ends, the server is stopped and the directory removed.
bool startWatchdog(PostgresCluster& cluster) {
    int ends[2];
    // Close-on-exec matters here: a program started later that inherited the write end would keep
    // the pipe open after the binary's death, and the watchdog would go on waiting. It also closes
    // the shell's own copy of the write end, while the dup2 copy on standard input stays open.
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    std::string stop = "'" + (cluster.binaries / "pg_ctl").string() + "' -D '" +
                       cluster.data.string() + "' -m immediate -w stop >/dev/null 2>&1";
    if (::geteuid() == 0) {
        // Only pg_ctl gives up root; the shell around it keeps it, and so can remove a directory
        // owned by another user.
        stop = std::string(SETPRIV) + " --reuid=" + std::to_string(cluster.uid) +
               " --regid=" + std::to_string(cluster.gid) + " --clear-groups " + stop;
    }
    // cat returns when the last write end of the pipe closes. The steps are joined by ";" rather
    // than "&&" so that the directory goes even when the stop fails, as it does when removeCluster
    // has already stopped the server.
    const std::string script =
        "cat >/dev/null; " + stop + "; rm -rf '" + cluster.directory.string() + "'";
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::dup2(ends[0], STDIN_FILENO);
        ::setsid();  // not ended with the test binary's process group by a Ctrl-C
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    // The parent now holds the only write end; closing it, or exiting, sets the watchdog off.
    cluster.watchdogPipe = ends[1];
    cluster.watchdog = pid;
    return true;
}

std::string serverOptions(const PostgresCluster& cluster) {
    // One string for pg_ctl's -o, hence the quotes around the directory. The two settings trade
    // surviving a machine crash for speed; killing only the server's processes does not lose what
    // the kernel already holds.
    return "-k '" + cluster.directory.string() + "' -h 127.0.0.1 -p " +
           std::to_string(cluster.port) + " -c fsync=off -c full_page_writes=off";
}

RunResult startServer(PostgresCluster& cluster) {
    // The port is read from the cluster at each call, so a retry with a new port needs no other
    // change. -w waits until the server accepts connections, and -l sends its output to a file
    // instead of the pipes pg_ctl was given.
    return runAsClusterUser(
        cluster, "pg_ctl",
        {"-D", cluster.data.string(), "-l", (cluster.directory / "server.log").string(), "-w", "-t",
         "60", "-o", serverOptions(cluster), "start"});
}

// Set only after a successful start; while it is null, skipReason says why.
std::unique_ptr<PostgresCluster> theCluster;
std::string skipReason;

// Starts the binary's cluster before the tests and removes it after them.
class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!postgresBinaries()) {
            skipReason = "PostgreSQL's programs are not installed (pg_config --bindir)";
            return;
        }
        auto cluster = std::make_unique<PostgresCluster>();
        if (!startCluster(*cluster, skipReason)) {
            skipReason = "the private PostgreSQL server did not start: " + skipReason;
            std::fprintf(stderr, "%s\n", skipReason.c_str());
            // Does nothing when the start failed before the watchdog existed; otherwise it ends
            // the watchdog, and with it the half-made cluster.
            removeCluster(*cluster);
            return;
        }
        theCluster = std::move(cluster);
    }
    void TearDown() override {
        if (theCluster) removeCluster(*theCluster);
        theCluster.reset();
    }
};

}  // namespace

std::optional<std::filesystem::path> postgresBinaries() {
    // Run through the shell so that PATH is searched and a missing pg_config shows as a non-zero
    // exit status.
    const RunResult config = runProgram({"/bin/sh", {"-c", "pg_config --bindir"}, "", {}});
    std::string directory = config.out;
    while (!directory.empty() && (directory.back() == '\n' || directory.back() == ' ')) {
        directory.pop_back();
    }
    if (config.exitStatus != 0 || directory.empty()) return std::nullopt;
    // pg_config can be installed without the server's programs, so its answer counts only when
    // these can all be executed.
    for (const char* program : {"initdb", "pg_ctl", "psql", "postgres"}) {
        if (::access((std::filesystem::path(directory) / program).c_str(), X_OK) != 0) {
            return std::nullopt;
        }
    }
    return std::filesystem::path(directory);
}

bool startCluster(PostgresCluster& cluster, std::string& why) {
    const std::optional<std::filesystem::path> binaries = postgresBinaries();
    if (!binaries) {
        why = "no PostgreSQL programs";
        return false;
    }
    cluster.binaries = *binaries;
    chooseUser(cluster);
    // The postmaster, left by pg_ctl, becomes this process's child rather than init's, so
    // that one killed is reaped here and no zombie holds its pid (which a new postmaster
    // would take for one still running).
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // mkdtemp overwrites the X's in place, so the string must be writable and afterwards holds the
    // real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "scrkit-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        why = "no scratch directory";
        return false;
    }
    cluster.directory = pattern;
    cluster.data = cluster.directory / "data";
    // The watchdog is started last in this chain but before initdb, so whatever initdb and the
    // server leave behind is already covered.
    if (::chown(cluster.directory.c_str(), cluster.uid, cluster.gid) != 0 ||
        ::chmod(cluster.directory.c_str(), 0700) != 0 || !startWatchdog(cluster)) {
        why = "the scratch directory could not be given to the cluster's user";
        return false;
    }
    cluster.password = randomPassword();
    const std::filesystem::path passwordFile = cluster.directory / "password";
    writeFileBytes(passwordFile, cluster.password + "\n");
    // The file was written by the current user, and initdb, perhaps running as another, must be
    // able to read it.
    if (::chown(passwordFile.c_str(), cluster.uid, cluster.gid) != 0) {
        why = "the password file could not be given to the cluster's user";
        return false;
    }
    const RunResult made =
        runAsClusterUser(cluster, "initdb",
                         {"-D", cluster.data.string(), "-U", POSTGRES_USER, "--auth-local=trust",
                          "--auth-host=scram-sha-256", "--pwfile=" + passwordFile.string(), "-E",
                          "UTF8", "--locale=C", "-N"});
    if (made.exitStatus != 0) {
        why = "initdb: " + made.err;
        return false;
    }
    // The port is released before the server binds it, so another process may take it in between;
    // each attempt picks a new one. After a success why may still hold an earlier attempt's
    // message, so it counts only when the result is false.
    for (int attempt = 0; attempt < 5; ++attempt) {
        cluster.port = freePort();
        const RunResult started = startServer(cluster);
        if (started.exitStatus == 0) return true;
        why = "pg_ctl start: " + started.err +
              readFileBytes(cluster.directory / "server.log").value_or("");
    }
    return false;
}

RunResult stopServer(PostgresCluster& cluster, const std::string& mode) {
    // Read before the stop, because the server deletes this file as it shuts down. atoi stops at
    // the end of the first line, and a missing file gives 0, which skips the wait below.
    const pid_t postmaster =
        std::atoi(readFileBytes(cluster.data / "postmaster.pid").value_or("").c_str());
    RunResult stopped = runAsClusterUser(
        cluster, "pg_ctl", {"-D", cluster.data.string(), "-m", mode, "-w", "-t", "60", "stop"});
    // The postmaster is this process's child (it reaps the cluster's orphans): reaped here.
    if (stopped.exitStatus == 0 && postmaster > 0) ::waitpid(postmaster, nullptr, 0);
    return stopped;
}

RunResult restartServer(PostgresCluster& cluster) {
    RunResult started = startServer(cluster);
    if (started.exitStatus != 0) {
        const std::string log = readFileBytes(cluster.directory / "server.log").value_or("");
        // The log grows over all starts, so only its end is added: of 5000 bytes the last 2000,
        // from offset 3000; a shorter log is taken whole.
        started.err += log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    }
    return started;
}

namespace {

// The processes whose parent is pid, from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string status = readFileBytes(entry.path() / "status").value_or("");
        // The match starts at the newline before the name and is 7 characters long, so the number
        // begins at at + 7. A process that ended since the listing gives an empty text and is
        // passed over.
        const std::size_t at = status.find("\nPPid:\t");
        if (at != std::string::npos && std::atoi(status.c_str() + at + 7) == pid) {
            children.push_back(std::stoi(name));
        }
    }
    return children;
}

// Whether the process is there and not a zombie.
bool running(pid_t pid) {
    const std::string status =
        readFileBytes("/proc/" + std::to_string(pid) + "/status").value_or("");
    return !status.empty() && status.find("\nState:\tZ") == std::string::npos;
}

}  // namespace

bool killPostmaster(PostgresCluster& cluster, std::string& why) {
    const std::string lock = readFileBytes(cluster.data / "postmaster.pid").value_or("");
    const pid_t postmaster = std::atoi(lock.c_str());
    if (postmaster <= 0) {
        why = "postmaster.pid names no process";
        return false;
    }
    // Listed before the kill: once the postmaster is dead its children get another parent and
    // could no longer be found through it.
    const std::vector<pid_t> children = childrenOf(postmaster);
    if (::kill(postmaster, SIGKILL) != 0) {
        why = "kill: " + std::string(std::strerror(errno));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reaped once gone: a zombie postmaster would be taken for one still running.
    const auto gone = [&] {
        // Orphans of the postmaster may have become this process's children and stay zombies until
        // waited for. WNOHANG keeps the loop from blocking past its deadline; a pid that is not a
        // child just makes the call fail.
        for (const pid_t pid : children) ::waitpid(pid, nullptr, WNOHANG);
        ::waitpid(postmaster, nullptr, WNOHANG);
        if (running(postmaster)) return false;
        for (const pid_t child : children) {
            if (running(child)) return false;
        }
        return true;
    };
    while (!gone()) {
        if (std::chrono::steady_clock::now() > deadline) {
            why = "the server's processes did not end";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void removeCluster(PostgresCluster& cluster) {
    // No watchdog means nothing was started or it was removed already, so a second call is
    // harmless.
    if (cluster.watchdog < 0) return;
    (void)stopServer(cluster, "fast");
    ::close(cluster.watchdogPipe);  // the watchdog removes the directory
    int status = 0;
    // Waiting for the watchdog means its rm has finished when this returns; a wait interrupted by
    // a signal is taken up again.
    while (::waitpid(cluster.watchdog, &status, 0) < 0 && errno == EINTR) {
    }
    cluster.watchdog = -1;
}

std::string createDatabase(PostgresCluster& cluster) {
    // The process id and a running count make the name, such as t4242_1 and then t4242_2.
    const std::string name =
        "t" + std::to_string(::getpid()) + "_" + std::to_string(++cluster.databases);
    // CREATE DATABASE needs a connection to an existing database, and initdb always makes
    // "postgres".
    const RunResult made = runPsql(cluster, "postgres", "CREATE DATABASE " + name);
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    return name;
}

std::string socketAddress(const PostgresCluster& cluster, const std::string& database) {
    // libpq takes a host that begins with a slash as the directory of a Unix socket; the port is
    // still needed, being part of the socket file's name.
    return "host=" + cluster.directory.string() + " port=" + std::to_string(cluster.port) +
           " user=" + POSTGRES_USER + " dbname=" + database;
}

std::string tcpUri(const PostgresCluster& cluster, const std::string& database, bool withPassword) {
    return std::string("postgresql://") + POSTGRES_USER +
           (withPassword ? ":" + cluster.password : std::string()) +
           "@127.0.0.1:" + std::to_string(cluster.port) + "/" + database;
}

RunResult runPsql(const PostgresCluster& cluster, const std::string& database,
                  const std::string& sql) {
    // -X keeps a personal psqlrc from changing the output, and -q, -A and -t leave the bare rows.
    return runProgram({(cluster.binaries / "psql").string(),
                       {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-d",
                        socketAddress(cluster, database), "-c", sql},
                       "",
                       {},
                       std::chrono::seconds(60)});
}

PostgresCluster* testCluster() {
    return theCluster.get();
}

const std::string& postgresSkipReason() {
    return skipReason;
}

void PostgresTest::SetUp() {
    cluster = testCluster();
    if (cluster == nullptr) {
        // Both macros return from SetUp, so createDatabase below is not reached with a null
        // cluster. Probing for the programs again tells a missing installation from a failed
        // start.
        if (!postgresBinaries()) GTEST_SKIP() << postgresSkipReason();
        FAIL() << postgresSkipReason();
    }
    database = createDatabase(*cluster);
}

std::string PostgresTest::sql(const std::string& statements) {
    const RunResult result = runPsql(*cluster, database, statements);
    // A non-fatal check: the test is marked failed but goes on with whatever psql printed.
    EXPECT_EQ(result.exitStatus, 0) << statements << "\n" << result.err;
    return result.out;
}

void addPostgresEnvironment() {
    // GoogleTest owns its environments.
    ::testing::AddGlobalTestEnvironment(std::make_unique<PostgresEnvironment>().release());
}

}  // namespace testsupport
