/*
 * Runs SQL on a database file and reports the outcome as text. executeSql uses a temporary
 * SqlConnection that closes when the call ends, while queryRows opens its own handle and turns
 * results and failures alike into rows.
 */
#include "tests/support/sqlite_rows.h"

#include <sqlite3.h>

namespace testsupport {

std::string executeSql(const std::filesystem::path& path, const std::string& sql) {
    return SqlConnection(path).run(sql);
}

SqlRows queryRows(const std::filesystem::path& path, const std::string& sql) {
    SqlRows rows;
    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
    // Without the create flag, a missing database is an error here and not a new empty file.
    int status = sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    if (status == SQLITE_OK) {
        status = sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr);
    }
    // SQLITE_OK enters the loop once after a good prepare; a failed open or prepare skips it and
    // keeps its status for the test below.
    while (status == SQLITE_OK || status == SQLITE_ROW) {
        status = sqlite3_step(statement);
        if (status != SQLITE_ROW) break;
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row.emplace_back(text == nullptr ? "<null>" : text);
        }
    }
    if (status != SQLITE_DONE) {
        rows = {{"<error: " + std::string(sqlite3_errmsg(connection)) + ">"}};
    }
    // The statement goes first, since sqlite3_close refuses a connection with unfinalized
    // statements.
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}

SqlConnection::SqlConnection(const std::filesystem::path& path) {
    sqlite3_open(path.c_str(), &handle);
}

SqlConnection::~SqlConnection() {
    sqlite3_close(handle);
}

std::string SqlConnection::run(const std::string& sql) {
    char* error = nullptr;
    std::string failure;
    if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        failure = error != nullptr ? error : sqlite3_errmsg(handle);
    }
    sqlite3_free(error);
    return failure;
}

}  // namespace testsupport
