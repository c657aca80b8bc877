// SQL run on an SQLite database through a connection of its own, as another program would:
// the tests' look into the databases the programs write.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace testsupport {

using SqlRows = std::vector<std::vector<std::string>>;

// Runs the statements on the database (made when missing). Returns "" or SQLite's words.
std::string executeSql(const std::filesystem::path& path, const std::string& sql);

// The rows of a query, each value as text ("<null>" for NULL), on a database that must be
// there; one row {"<error: ...>"} with SQLite's words when it fails.
SqlRows queryRows(const std::filesystem::path& path, const std::string& sql);

// A connection of the test's own kept open for the scope, to hold a lock or a transaction
// while a program runs.
struct SqlConnection {
    sqlite3* handle = nullptr;
    explicit SqlConnection(const std::filesystem::path& path);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;
    // Runs the statements. Returns "" or SQLite's words.
    std::string run(const std::string& sql);
};

}  // namespace testsupport
