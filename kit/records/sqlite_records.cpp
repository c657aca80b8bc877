#include "kit/records/sqlite_records.h"

#include <functional>
#include <memory>

#include "console/cp437.h"
#include "kit/records/labelled_store.h"
#include "kit/records/sqlite_finder.h"

#ifdef HAVE_SQLITE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "kit/records/sqlite_library.h"
#include "kit/records/table_columns.h"
#endif

namespace kit {

namespace {

// The refusal of every database where libsqlite3 is missing: from the build, or from the
// machine that runs scrkit.
constexpr std::string_view NO_SQLITE = "SQLite output needs libsqlite3 (Debian libsqlite3-0)";

#ifdef HAVE_SQLITE

// The first 16 bytes of every SQLite database file.
constexpr std::string_view DATABASE_HEADER{"SQLite format 3\0", 16};

constexpr std::string_view READ_ONLY = "the database is read-only";

// The path SQLite is given: one that starts with "file:" would be read as a URI with options.
std::string plainFilePath(const std::string& path) {
    return path.starts_with("file:") ? "./" + path : path;
}

// Refuses a file that is there and is not an SQLite database before SQLite opens it, which
// would take a journal found beside it for its own, and, for writing, one that cannot be
// written, before SQLite makes its -wal and -shm files beside it. A missing or empty file
// becomes a new database, when its directory may be written.
Failure fileRefusal(const std::string& path, StoreAccess access) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT || access == StoreAccess::Read) return std::strerror(errno);
        // Refused there, SQLite would only say "unable to open database file".
        const std::filesystem::path directory = std::filesystem::path(path).parent_path();
        const char* const place = directory.empty() ? "." : directory.c_str();
        if (::faccessat(AT_FDCWD, place, W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
        return std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode)) return lib().errstr(SQLITE_NOTADB);
    if (access == StoreAccess::Write &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) return std::string(READ_ONLY);
        return std::strerror(errno);
    }
    if (status.st_size == 0) return std::nullopt;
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
        return lib().errstr(SQLITE_NOTADB);
    }
    return std::nullopt;
}

// The column names of the table, in table order (none when it is missing).
Failure readColumns(sqlite3* connection, const std::string& table,
                    std::vector<std::string>& columns) {
    columns.clear();
    sqlite3_stmt* statement = nullptr;
    if (lib().prepare_v2(connection, "SELECT name FROM pragma_table_info(?1, 'main')", -1,
                         &statement, nullptr) != SQLITE_OK) {
        return lib().errmsg(connection);
    }
    lib().bind_text64(statement, 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8);
    int status = SQLITE_OK;
    while ((status = lib().step(statement)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(lib().column_text(statement, 0));
        columns.emplace_back(name, static_cast<std::size_t>(lib().column_bytes(statement, 0)));
    }
    Failure failure;
    if (status != SQLITE_DONE) failure = lib().errmsg(connection);
    lib().finalize(statement);
    return failure;
}

// The column every record table keeps besides the form's: each record's submission token.
constexpr std::string_view TOKEN_COLUMNS[] = {SUBMISSION_TOKEN_NAME};

// The table's columns, read back and checked against the labels (the token's column, when it
// has one, besides them).
Failure checkTable(sqlite3* connection, const std::string& table,
                   const std::vector<std::string>& labels) {
    std::vector<std::string> columns;
    if (Failure failure = readColumns(connection, table, columns)) return failure;
    return columnMismatch(table, columns, labels, TOKEN_COLUMNS);
}

// Gives a table that an earlier version made the submission_token column, and every table
// its unique index, which SQLite cannot add with the column. NULLs do not clash under it.
Failure keepTokens(sqlite3* connection, const std::string& table) {
    std::vector<std::string> columns;
    if (Failure failure = readColumns(connection, table, columns)) return failure;
    const std::string token = quotedIdentifier(std::string(SUBMISSION_TOKEN_NAME));
    const bool there = std::any_of(columns.begin(), columns.end(), [](const std::string& name) {
        return columnKey(name) == columnKey(SUBMISSION_TOKEN_NAME);
    });
    if (!there) {
        if (Failure failure = runStatement(connection, "ALTER TABLE " + quotedIdentifier(table) +
                                                           " ADD COLUMN " + token + " TEXT")) {
            return failure;
        }
    }
    return runStatement(connection,
                        "CREATE UNIQUE INDEX IF NOT EXISTS " +
                            quotedIdentifier(table + "_" + std::string(SUBMISSION_TOKEN_NAME)) +
                            " ON " + quotedIdentifier(table) + " (" + token + ")");
}

// How long a switch to the write-ahead log waits before it tries again, in milliseconds.
constexpr int JOURNAL_SWITCH_RETRY_MS = 5;

// Writes survive a crash once COMMIT returns, and other processes may write meanwhile. The
// switch of a new database's journal takes a lock that SQLite does not wait for (its busy
// handler is not asked), so while another process holds it, it is tried again until the
// busy timeout has passed.
Failure useWriteAheadLog(sqlite3* connection, int busyTimeoutMs) {
    sqlite3_stmt* statement = nullptr;
    if (lib().prepare_v2(connection, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) !=
        SQLITE_OK) {
        return lib().errmsg(connection);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    int status = lib().step(statement);
    while ((status & 0xFF) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
        lib().reset(statement);
        lib().sleep(JOURNAL_SWITCH_RETRY_MS);
        status = lib().step(statement);
    }
    Failure failure;
    if (status != SQLITE_ROW) {
        failure = lib().errmsg(connection);
    } else {
        const auto* mode = reinterpret_cast<const char*>(lib().column_text(statement, 0));
        const std::string journal = mode == nullptr ? "" : mode;
        if (journal != "wal") {
            failure =
                "it cannot keep a write-ahead log (its journal mode stays \"" + journal + "\")";
        }
    }
    lib().finalize(statement);
    if (failure) return failure;
    return runStatement(connection, "PRAGMA synchronous=FULL");
}

// Creates the table when it is missing and checks its columns, in one write transaction so
// that processes starting at once agree on it.
Failure createTable(sqlite3* connection, const std::string& table, const TableShape& shape) {
    std::string create = "CREATE TABLE IF NOT EXISTS " + quotedIdentifier(table) + " (";
    if (shape.keyed) create += "\"id\" INTEGER PRIMARY KEY, \"entered_at\" TEXT NOT NULL, ";
    for (std::size_t i = 0; i < shape.columns.size(); ++i) {
        create += (i == 0 ? "" : ", ") + quotedIdentifier(shape.columns[i]) + " " +
                  (i < shape.types.size() ? shape.types[i] : std::string("TEXT"));
    }
    if (shape.tokens)
        create += ", " + quotedIdentifier(std::string(SUBMISSION_TOKEN_NAME)) + " TEXT";
    create += ")";
    Failure failure = runStatement(connection, "BEGIN IMMEDIATE");
    if (!failure) failure = runStatement(connection, create);
    if (!failure) failure = checkTable(connection, table, tableColumns(shape));
    if (!failure && shape.tokens) failure = keepTokens(connection, table);
    if (!failure) failure = runStatement(connection, "COMMIT");
    if (failure) rollBack(connection);
    return failure;
}

// The INSERT of one record, its values bound as ?1, ?2 ... in field order; with tokens its
// token last, which inserts nothing when the token is in the table already, and the look-up
// of the row that holds a token.
Failure prepareInsert(RecordDatabase& database, const std::string& table, const TableShape& shape) {
    std::vector<std::string> labels = shape.columns;
    if (shape.keyed) labels.insert(labels.begin(), "entered_at");
    if (shape.tokens) labels.emplace_back(SUBMISSION_TOKEN_NAME);
    std::string insert = "INSERT INTO " + quotedIdentifier(table) + " (";
    std::string values = ") VALUES (";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        insert += (i == 0 ? "" : ", ") + quotedIdentifier(labels[i]);
        values += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    }
    const std::string token = quotedIdentifier(std::string(SUBMISSION_TOKEN_NAME));
    insert += values + ")";
    if (shape.tokens) insert += " ON CONFLICT (" + token + ") DO NOTHING";
    const auto prepared = [&database](const std::string& sql, sqlite3_stmt** statement) {
        return lib().prepare_v3(database.connection, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
    };
    if (!prepared(insert, &database.insert)) return lib().errmsg(database.connection);
    if (shape.tokens &&
        !prepared("SELECT rowid FROM " + quotedIdentifier(table) + " WHERE " + token + " = ?1",
                  &database.tokenLookup)) {
        return lib().errmsg(database.connection);
    }
    database.tokens = shape.tokens;
    database.fieldCount = shape.columns.size();
    database.keyed = shape.keyed;
    return std::nullopt;
}

// Everything after the database is open, up to the prepared INSERT.
Failure prepareDatabase(RecordDatabase& database, const std::string& table, const TableShape& shape,
                        int busyTimeoutMs, StoreAccess access) {
    sqlite3* const connection = database.connection;
    lib().busy_timeout(connection, busyTimeoutMs);
    // A file SQLite could open for reading only (a read-only file system) refused before
    // anything is read, which would make the -shm file of a database in WAL mode.
    if (access == StoreAccess::Write && lib().db_readonly(connection, "main") == 1) {
        return std::string(READ_ONLY);
    }
    // Checked before anything is written: a table of another form leaves the file as it was.
    Failure failure = checkTable(connection, table, tableColumns(shape));
    if (access == StoreAccess::Read) return failure;
    if (!failure) failure = useWriteAheadLog(connection, busyTimeoutMs);
    if (!failure) failure = createTable(connection, table, shape);
    if (!failure) failure = prepareInsert(database, table, shape);
    return failure;
}

// Binds a submission token at place: NULL for none.
bool bindToken(sqlite3_stmt* statement, int place, const std::string& token) {
    if (token.empty()) return lib().bind_null(statement, place) == SQLITE_OK;
    return lib().bind_text64(statement, place, token.data(), token.size(), SQLITE_STATIC,
                             SQLITE_UTF8) == SQLITE_OK;
}

// Binds one record's values and its token to the INSERT and runs it; SQLite's words when it
// fails.
Failure insertOne(RecordDatabase& database, const std::vector<std::string>& values,
                  const std::string& token) {
    sqlite3_stmt* const insert = database.insert;
    Failure failure;
    for (std::size_t i = 0; i < values.size() && !failure; ++i) {
        if (lib().bind_text64(insert, static_cast<int>(i + 1), values[i].data(), values[i].size(),
                              SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
            failure = lib().errmsg(database.connection);
        }
    }
    if (!failure && database.tokens &&
        !bindToken(insert, static_cast<int>(values.size() + 1), token)) {
        failure = lib().errmsg(database.connection);
    }
    if (!failure && lib().step(insert) != SQLITE_DONE) failure = lib().errmsg(database.connection);
    lib().reset(insert);
    lib().clear_bindings(insert);
    return failure;
}

// Now in UTC as ISO 8601: 2027-01-02T17:30:05Z.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Binds one typed row (entered_at first when the table is keyed) and its token, and runs the
// INSERT.
Failure insertTypedOne(RecordDatabase& database, const std::vector<StoredValue>& values,
                       const std::string& enteredAt, const std::string& token) {
    sqlite3_stmt* const insert = database.insert;
    int at = 1;
    bool bound = true;
    if (database.keyed) {
        bound = lib().bind_text64(insert, at++, enteredAt.data(), enteredAt.size(), SQLITE_STATIC,
                                  SQLITE_UTF8) == SQLITE_OK;
    }
    for (std::size_t i = 0; i < values.size() && bound; ++i, ++at) {
        const StoredValue& value = values[i];
        switch (value.kind) {
            case StoredValue::Null:
                bound = lib().bind_null(insert, at) == SQLITE_OK;
                break;
            case StoredValue::Integer:
                bound = lib().bind_int64(insert, at, value.integer) == SQLITE_OK;
                break;
            case StoredValue::Text:
                bound = lib().bind_text64(insert, at, value.text.data(), value.text.size(),
                                          SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
                break;
        }
    }
    bound = bound && (!database.tokens || bindToken(insert, at, token));
    Failure failure;
    if (!bound || lib().step(insert) != SQLITE_DONE) failure = lib().errmsg(database.connection);
    lib().reset(insert);
    lib().clear_bindings(insert);
    return failure;
}

#endif

}  // namespace

std::vector<std::string> tableColumns(const TableShape& shape) {
    std::vector<std::string> columns = shape.columns;
    if (shape.keyed) columns.insert(columns.begin(), {"id", "entered_at"});
    return columns;
}

Failure openRecordDatabase(const std::string& path, const std::string& table,
                           const std::vector<std::string>& labels, RecordDatabase& database,
                           int busyTimeoutMs, StoreAccess access, bool tokens) {
    return openShapedDatabase(path, table, TableShape{labels, {}, false, tokens}, database,
                              busyTimeoutMs, access);
}

Failure openShapedDatabase([[maybe_unused]] const std::string& path,
                           [[maybe_unused]] const std::string& table,
                           [[maybe_unused]] const TableShape& shape,
                           [[maybe_unused]] RecordDatabase& database,
                           [[maybe_unused]] int busyTimeoutMs,
                           [[maybe_unused]] StoreAccess access) {
#ifdef HAVE_SQLITE
    if (sqlite() == nullptr) return std::string(NO_SQLITE);
    if (shape.columns.empty()) return "the form has no field to make a column of";
    if (Failure failure = labelClash(shape.columns)) return failure;
    if (Failure failure = keptColumnClash(shape.columns, TOKEN_COLUMNS)) return failure;
    const std::string filePath = plainFilePath(path);
    if (Failure failure = fileRefusal(filePath, access)) return failure;

    sqlite3* connection = nullptr;
    const int flags = access == StoreAccess::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                   : SQLITE_OPEN_READONLY;
    if (lib().open_v2(filePath.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
        std::string failure =
            connection != nullptr ? lib().errmsg(connection) : lib().errstr(SQLITE_NOMEM);
        lib().close(connection);
        return failure;
    }
    database.connection = connection;
    Failure failure = prepareDatabase(database, table, shape, busyTimeoutMs, access);
    if (failure) closeRecordDatabase(database);
    return failure;
#else
    return std::string(NO_SQLITE);
#endif
}

Failure insertRecord(RecordDatabase& database, const std::vector<std::string>& values) {
    const Record record{values};
    return insertRecords(database, {&record, 1});
}

#ifdef HAVE_SQLITE

// The row id of the row that holds token, read in the transaction under way.
Failure rowHolding(RecordDatabase& database, const std::string& token, RecordId& id) {
    sqlite3_stmt* const lookup = database.tokenLookup;
    Failure failure;
    if (!bindToken(lookup, 1, token)) failure = lib().errmsg(database.connection);
    const int status = failure ? SQLITE_ERROR : lib().step(lookup);
    if (status == SQLITE_ROW) {
        id = {lib().column_int64(lookup, 0)};
    } else if (!failure) {
        failure = status == SQLITE_DONE ? "the row of a submission token is not in the table"
                                        : lib().errmsg(database.connection);
    }
    lib().reset(lookup);
    lib().clear_bindings(lookup);
    return failure;
}

// Inserts the rows in one transaction, all or none: insertRow(row, enteredAt, token) writes
// one, enteredAt being the start of the transaction and token its submission token (empty:
// none). A row whose token is in the table already, inserted before or earlier in this
// batch, is not inserted: its rowid is that of the row that holds the token, and it is
// counted in repeated. The rowids of the rows go to rowids, when asked for, once all are
// written. An ending signal may stop this anywhere: SQLite's commit is atomic, so a row
// whose COMMIT has not returned is then not in the table, and every one before it is.
template <typename Row, typename InsertRow>
Failure insertInOneTransaction(RecordDatabase& database, std::span<const Row> rows,
                               std::size_t (*sizeOf)(const Row&),
                               const std::function<const std::string&(std::size_t)>& tokenOf,
                               InsertRow insertRow, std::vector<RecordId>* rowids,
                               std::size_t* repeated) {
    for (const Row& row : rows) {
        if (sizeOf(row) != database.fieldCount) {
            return "a record of " + std::to_string(sizeOf(row)) + " values for " +
                   std::to_string(database.fieldCount) + " columns";
        }
    }
    if (rows.empty()) return std::nullopt;
    if (database.insert == nullptr) return "the database is open for reading only";
    Failure failure = runStatement(database.connection, "BEGIN IMMEDIATE");
    const std::string enteredAt = utcNow();
    std::vector<RecordId> inserted;
    std::size_t again = 0;
    for (std::size_t i = 0; i < rows.size() && !failure; ++i) {
        const std::string& token = tokenOf(i);
        failure = insertRow(rows[i], enteredAt, token);
        if (failure) break;
        RecordId id{lib().last_insert_rowid(database.connection)};
        if (database.tokens && !token.empty() && lib().changes(database.connection) == 0) {
            failure = rowHolding(database, token, id);
            ++again;
        }
        inserted.push_back(id);
    }
    if (!failure) failure = runStatement(database.connection, "COMMIT");
    if (failure) rollBack(database.connection);
    if (!failure) {
        if (rowids != nullptr) *rowids = std::move(inserted);
        if (repeated != nullptr) *repeated = again;
    }
    return failure;
}

std::size_t valueCount(const Record& record) {
    return record.values.size();
}

std::size_t columnCount(const std::vector<StoredValue>& row) {
    return row.size();
}

#endif

Failure insertRecords([[maybe_unused]] RecordDatabase& database,
                      [[maybe_unused]] std::span<const Record> records,
                      [[maybe_unused]] std::vector<RecordId>* rowids,
                      [[maybe_unused]] std::size_t* repeated) {
#ifdef HAVE_SQLITE
    return insertInOneTransaction(
        database, records, valueCount,
        [records](std::size_t i) -> const std::string& { return records[i].token; },
        [&database](const Record& record, const std::string&, const std::string& token) {
            return insertOne(database, record.values, token);
        },
        rowids, repeated);
#else
    return std::string(NO_SQLITE);
#endif
}

Failure insertTypedRows([[maybe_unused]] RecordDatabase& database,
                        [[maybe_unused]] std::span<const std::vector<StoredValue>> rows,
                        [[maybe_unused]] std::vector<RecordId>* rowids,
                        [[maybe_unused]] std::span<const std::string> tokens,
                        [[maybe_unused]] std::size_t* repeated) {
#ifdef HAVE_SQLITE
    static const std::string none;
    return insertInOneTransaction(
        database, rows, columnCount,
        [tokens](std::size_t i) -> const std::string& {
            return i < tokens.size() ? tokens[i] : none;
        },
        [&database](const std::vector<StoredValue>& row, const std::string& enteredAt,
                    const std::string& token) {
            return insertTypedOne(database, row, enteredAt, token);
        },
        rowids, repeated);
#else
    return std::string(NO_SQLITE);
#endif
}

void closeRecordDatabase(RecordDatabase& database) {
#ifdef HAVE_SQLITE
    if (database.connection != nullptr) {
        lib().finalize(database.insert);
        lib().finalize(database.tokenLookup);
        lib().close(database.connection);
    }
#endif
    database = RecordDatabase{};
}

// A form with a field table: a table of typed columns named by the fields' names, with id
// and entered_at in front; or a table of TEXT columns named by the labels that an earlier
// version made, which it keeps. Its records are checked by the one checker on their way in.
Failure openTypedSqliteStore(RecordStore& store, const StoreRequest& request,
                             const std::vector<std::string>& labels) {
    const forms::Form& form = request.form;
    const std::vector<RecordColumn> columns = recordColumns(form);
    const bool tokens = request.tokens == SubmissionTokens::Kept;
    TableShape shape{{}, {}, true, tokens};
    for (const RecordColumn& column : columns) {
        shape.columns.push_back(column.name);
        shape.types.emplace_back(sqlTypeOf(form.fields[column.field]));
    }
    auto database = std::make_shared<RecordDatabase>();
    Failure why = openShapedDatabase(request.path, request.table, shape, *database,
                                     RECORD_DATABASE_BUSY_TIMEOUT_MS, request.access);
    if (why && !openRecordDatabase(request.path, request.table, labels, *database,
                                   RECORD_DATABASE_BUSY_TIMEOUT_MS, request.access, tokens)) {
        why.reset();  // the labelled table of an earlier version, written as it was
        database->keyed = false;
        database->labelled = true;
    }
    if (why) return why;
    if (request.access == StoreAccess::Write && database->labelled) {
        store.write = [database](std::span<const Record> records, std::vector<RecordId>* ids,
                                 std::size_t* repeated) {
            return insertRecords(*database, records, ids, repeated);
        };
    } else if (request.access == StoreAccess::Write) {
        auto typedForm = std::make_shared<forms::Form>(form);
        store.write = [database, typedForm](std::span<const Record> records,
                                            std::vector<RecordId>* ids, std::size_t* repeated) {
            std::vector<std::vector<StoredValue>> rows;
            std::vector<std::string> tokens;
            const std::vector<RecordColumn> columns = recordColumns(*typedForm);
            for (const Record& record : records) {
                const CheckedRecord checked =
                    checkRecordColumns(*typedForm, record.values, today());
                if (!checked.problems.empty()) return Failure(checked.problems.front().message);
                tokens.push_back(record.token);
                std::vector<StoredValue>& row = rows.emplace_back();
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    row.push_back(
                        storedValueOf(typedForm->fields[columns[c].field], checked.values[c]));
                }
            }
            return insertTypedRows(*database, rows, ids, tokens, repeated);
        };
    }
    // The labelled table of an earlier version is read as a form without a field table's is,
    // and shown by this form's values.
    if (Failure why =
            database->labelled
                ? addSqliteFinder(store, database, request.table, labels, request.access)
                : addTypedSqliteReader(store, database, request.table, form, request.access)) {
        closeRecordDatabase(*database);
        return why;
    }
    if (database->labelled) presentByColumns(store, form);
    store.readChanges = [path = request.path, table = request.table](const ChangeVisitor& visit) {
        return readSqliteChanges(path, table, visit);
    };
    store.close = [database] { closeRecordDatabase(*database); };
    return std::nullopt;
}

Failure openSqliteStore(RecordStore& store, const StoreRequest& request) {
    const std::vector<std::string> labels = fieldLabels(request.form);
    if (request.form.typed) return openTypedSqliteStore(store, request, labels);
    auto database = std::make_shared<RecordDatabase>();
    if (Failure why = openRecordDatabase(request.path, request.table, labels, *database,
                                         RECORD_DATABASE_BUSY_TIMEOUT_MS, request.access,
                                         request.tokens == SubmissionTokens::Kept)) {
        return why;
    }
    if (request.access == StoreAccess::Write) {
        store.write = [database](std::span<const Record> records, std::vector<RecordId>* ids,
                                 std::size_t* repeated) {
            return insertRecords(*database, records, ids, repeated);
        };
    }
    if (Failure why = addSqliteFinder(store, database, request.table, labels, request.access)) {
        closeRecordDatabase(*database);
        return why;
    }
    store.readChanges = [path = request.path, table = request.table](const ChangeVisitor& visit) {
        return readSqliteChanges(path, table, visit);
    };
    store.close = [database] { closeRecordDatabase(*database); };
    return std::nullopt;
}

}  // namespace kit
