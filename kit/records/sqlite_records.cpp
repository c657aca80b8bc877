#include "kit/records/sqlite_records.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

#include "console/ascii.h"
#include "kit/cli/diagnostics.h"

namespace kit {

namespace {

// The first 16 bytes of every SQLite database file.
constexpr std::string_view DATABASE_HEADER{"SQLite format 3\0", 16};

// A name as SQL reads it: in double quotes, each double quote doubled.
std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Names as SQLite tells columns apart: blind to the case of A to Z only.
std::string nameKey(const std::string& name) {
    return console::upperAscii(name);
}

// The path SQLite is given: one that starts with "file:" would be read as a URI with options.
std::string plainFilePath(const std::string& path) {
    return path.starts_with("file:") ? "./" + path : path;
}

// Two labels that one table could not hold as columns, or "".
std::string labelClash(const std::vector<std::string>& labels) {
    std::map<std::string, const std::string*> seen;
    for (const std::string& label : labels) {
        const auto [found, added] = seen.emplace(nameKey(label), &label);
        if (added) continue;
        if (*found->second == label) return "the label " + quotedName(label) + " names two fields";
        return "the labels " + quotedName(*found->second) + " and " + quotedName(label) +
               " differ only in case, as two columns of a table may not";
    }
    return "";
}

// Refuses a file that is there and is not an SQLite database before SQLite opens it, which
// would take a journal found beside it for its own. A missing or empty file becomes a new
// database, when its directory may be written.
std::string fileRefusal(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) return std::strerror(errno);
        // Refused there, SQLite would only say "unable to open database file".
        const std::filesystem::path directory = std::filesystem::path(path).parent_path();
        const char* const place = directory.empty() ? "." : directory.c_str();
        return ::faccessat(AT_FDCWD, place, W_OK | X_OK, AT_EACCESS) == 0 ? ""
                                                                          : std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode)) return sqlite3_errstr(SQLITE_NOTADB);
    if (status.st_size == 0) return "";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    char header[DATABASE_HEADER.size()];
    ssize_t got = 0;
    do {
        got = ::pread(fd, header, sizeof header, 0);
    } while (got < 0 && errno == EINTR);
    const int readError = errno;
    ::close(fd);
    if (got < 0) return std::strerror(readError);
    if (std::string_view(header, static_cast<std::size_t>(got)) != DATABASE_HEADER) {
        return sqlite3_errstr(SQLITE_NOTADB);
    }
    return "";
}

// Runs one statement of SQL with no parameters to its end. Returns "" or SQLite's words.
std::string runStatement(sqlite3* connection, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        return sqlite3_errmsg(connection);
    }
    int status = SQLITE_ROW;
    while (status == SQLITE_ROW) status = sqlite3_step(statement);
    std::string failure = status == SQLITE_DONE ? "" : sqlite3_errmsg(connection);
    sqlite3_finalize(statement);
    return failure;
}

// Ends a failed transaction, if one is still open, so that none of it stays.
void rollBack(sqlite3* connection) {
    if (sqlite3_get_autocommit(connection) == 0) runStatement(connection, "ROLLBACK");
}

// The column names of the table, in table order (none when it is missing). Returns "" or
// SQLite's words.
std::string readColumns(sqlite3* connection, const std::string& table,
                        std::vector<std::string>& columns) {
    columns.clear();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT name FROM pragma_table_info(?1, 'main')", -1,
                           &statement, nullptr) != SQLITE_OK) {
        return sqlite3_errmsg(connection);
    }
    sqlite3_bind_text64(statement, 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8);
    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        columns.emplace_back(name, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    }
    std::string failure = status == SQLITE_DONE ? "" : sqlite3_errmsg(connection);
    sqlite3_finalize(statement);
    return failure;
}

// Why a table with these columns cannot hold the form's records, or "" (also for no
// columns: the table is not there yet).
std::string columnMismatch(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<std::string>& labels) {
    if (columns.empty()) return "";
    std::map<std::string, const std::string*> columnByKey;
    std::string columnList;
    for (const std::string& column : columns) {
        columnByKey.emplace(nameKey(column), &column);
        columnList += (columnList.empty() ? "" : ", ") + quotedName(column);
    }
    std::map<std::string, const std::string*> labelByKey;
    for (const std::string& label : labels) {
        labelByKey.emplace(nameKey(label), &label);
        if (!columnByKey.contains(nameKey(label))) {
            return "table " + table + " has no column " + quotedName(label) + "; it has " +
                   columnList;
        }
    }
    for (const std::string& column : columns) {
        if (!labelByKey.contains(nameKey(column))) {
            return "table " + table + " has a column " + quotedName(column) +
                   " that the form has no field for";
        }
    }
    return "";
}

// The table's columns, read back and checked against the labels. Returns "" or why not.
std::string checkTable(sqlite3* connection, const std::string& table,
                       const std::vector<std::string>& labels) {
    std::vector<std::string> columns;
    const std::string failure = readColumns(connection, table, columns);
    return failure.empty() ? columnMismatch(table, columns, labels) : failure;
}

// How long a switch to the write-ahead log waits before it tries again, in milliseconds.
constexpr int JOURNAL_SWITCH_RETRY_MS = 5;

// Writes survive a crash once COMMIT returns, and other processes may write meanwhile. The
// switch of a new database's journal takes a lock that SQLite does not wait for (its busy
// handler is not asked), so while another process holds it, it is tried again until the
// busy timeout has passed.
std::string useWriteAheadLog(sqlite3* connection, int busyTimeoutMs) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) !=
        SQLITE_OK) {
        return sqlite3_errmsg(connection);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    int status = sqlite3_step(statement);
    while ((status & 0xFF) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
        sqlite3_reset(statement);
        sqlite3_sleep(JOURNAL_SWITCH_RETRY_MS);
        status = sqlite3_step(statement);
    }
    std::string failure;
    if (status != SQLITE_ROW) {
        failure = sqlite3_errmsg(connection);
    } else {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const std::string journal = mode == nullptr ? "" : mode;
        if (journal != "wal") {
            failure =
                "it cannot keep a write-ahead log (its journal mode stays \"" + journal + "\")";
        }
    }
    sqlite3_finalize(statement);
    return failure.empty() ? runStatement(connection, "PRAGMA synchronous=FULL") : failure;
}

// Creates the table when it is missing and checks its columns, in one write transaction so
// that processes starting at once agree on it. Returns "" or why not.
std::string createTable(sqlite3* connection, const std::string& table,
                        const std::vector<std::string>& labels) {
    std::string create = "CREATE TABLE IF NOT EXISTS " + quotedIdentifier(table) + " (";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        create += (i == 0 ? "" : ", ") + quotedIdentifier(labels[i]) + " TEXT";
    }
    create += ")";
    std::string failure = runStatement(connection, "BEGIN IMMEDIATE");
    if (failure.empty()) failure = runStatement(connection, create);
    if (failure.empty()) failure = checkTable(connection, table, labels);
    if (failure.empty()) failure = runStatement(connection, "COMMIT");
    if (!failure.empty()) rollBack(connection);
    return failure;
}

// The INSERT of one record, its values bound as ?1, ?2 ... in field order.
std::string prepareInsert(RecordDatabase& database, const std::string& table,
                          const std::vector<std::string>& labels) {
    std::string insert = "INSERT INTO " + quotedIdentifier(table) + " (";
    std::string values = ") VALUES (";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        insert += (i == 0 ? "" : ", ") + quotedIdentifier(labels[i]);
        values += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    }
    insert += values + ")";
    if (sqlite3_prepare_v3(database.connection, insert.data(), static_cast<int>(insert.size()),
                           SQLITE_PREPARE_PERSISTENT, &database.insert, nullptr) != SQLITE_OK) {
        return sqlite3_errmsg(database.connection);
    }
    database.fieldCount = labels.size();
    return "";
}

// Everything after the database is open, up to the prepared INSERT. Returns "" or why not.
std::string prepareDatabase(RecordDatabase& database, const std::string& table,
                            const std::vector<std::string>& labels, int busyTimeoutMs) {
    sqlite3* const connection = database.connection;
    sqlite3_busy_timeout(connection, busyTimeoutMs);
    // Checked before anything is written: a table of another form leaves the file as it was.
    std::string failure = checkTable(connection, table, labels);
    if (failure.empty()) failure = useWriteAheadLog(connection, busyTimeoutMs);
    if (failure.empty()) failure = createTable(connection, table, labels);
    if (failure.empty()) failure = prepareInsert(database, table, labels);
    return failure;
}

// Binds one record's values to the INSERT and runs it. Returns "" or SQLite's words.
std::string insertOne(RecordDatabase& database, const std::vector<std::string>& values) {
    sqlite3_stmt* const insert = database.insert;
    std::string failure;
    for (std::size_t i = 0; i < values.size() && failure.empty(); ++i) {
        if (sqlite3_bind_text64(insert, static_cast<int>(i + 1), values[i].data(), values[i].size(),
                                SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
            failure = sqlite3_errmsg(database.connection);
        }
    }
    if (failure.empty() && sqlite3_step(insert) != SQLITE_DONE) {
        failure = sqlite3_errmsg(database.connection);
    }
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    return failure;
}

}  // namespace

std::string openRecordDatabase(const std::string& path, const std::string& table,
                               const std::vector<std::string>& labels, RecordDatabase& database,
                               int busyTimeoutMs) {
    if (labels.empty()) return "the form has no field to make a column of";
    std::string failure = labelClash(labels);
    if (!failure.empty()) return failure;
    const std::string filePath = plainFilePath(path);
    failure = fileRefusal(filePath);
    if (!failure.empty()) return failure;

    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(filePath.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        failure = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(SQLITE_NOMEM);
        sqlite3_close(connection);
        return failure;
    }
    database.connection = connection;
    failure = prepareDatabase(database, table, labels, busyTimeoutMs);
    if (!failure.empty()) closeRecordDatabase(database);
    return failure;
}

std::string insertRecord(RecordDatabase& database, const std::vector<std::string>& values) {
    return insertRecords(database, {&values, 1});
}

// An ending signal may stop this anywhere: SQLite's commit is atomic, so a record whose
// COMMIT has not returned is then not in the table, and every one before it is.
std::string insertRecords(RecordDatabase& database,
                          std::span<const std::vector<std::string>> records,
                          std::vector<std::int64_t>* rowids) {
    for (const std::vector<std::string>& values : records) {
        if (values.size() != database.fieldCount) {
            return "a record of " + std::to_string(values.size()) + " values for " +
                   std::to_string(database.fieldCount) + " columns";
        }
    }
    if (records.empty()) return "";
    std::vector<std::int64_t> inserted;
    std::string failure = runStatement(database.connection, "BEGIN IMMEDIATE");
    for (std::size_t i = 0; i < records.size() && failure.empty(); ++i) {
        failure = insertOne(database, records[i]);
        inserted.push_back(sqlite3_last_insert_rowid(database.connection));
    }
    if (failure.empty()) failure = runStatement(database.connection, "COMMIT");
    if (!failure.empty()) rollBack(database.connection);
    if (rowids != nullptr) *rowids = failure.empty() ? std::move(inserted) : decltype(inserted){};
    return failure;
}

void closeRecordDatabase(RecordDatabase& database) {
    sqlite3_finalize(database.insert);
    sqlite3_close(database.connection);
    database = RecordDatabase{};
}

}  // namespace kit
