// A table of an SQLite database that a form's records are stored in: one TEXT column per
// field, named by its label, and one row per record; a batch of records is written in one
// transaction. libsqlite3 is loaded when a database is first opened, so that no other
// command loads it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "kit/records/record.h"
#include "kit/records/record_store.h"
#include "kit/records/typed_record.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kit {

// How long a record waits for another process's write lock before it fails, in milliseconds.
inline constexpr int RECORD_DATABASE_BUSY_TIMEOUT_MS = 5000;

// An open record table: the connection, the INSERT of one record (its values bound in field
// order, then its submission token), and the look-up of the row that holds a token.
struct RecordDatabase {
    sqlite3* connection = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* tokenLookup = nullptr;
    std::size_t fieldCount = 0;
    bool tokens = false;    // the INSERT takes a submission token after the values
    bool keyed = false;     // the table has id and entered_at in front of the fields
    bool labelled = false;  // a typed form's table of labels, as an earlier version made it
};

// The columns of a record table: names and SQL types in order, and whether id INTEGER
// PRIMARY KEY and entered_at (UTC, ISO 8601) stand in front of them.
struct TableShape {
    std::vector<std::string> columns;
    std::vector<std::string> types;  // "TEXT" or "INTEGER"; TEXT where none is given
    bool keyed = false;
    bool tokens = false;  // written with submission tokens: the submission_token column kept
};

// Every column of a table of the shape, id and entered_at first when it is keyed.
std::vector<std::string> tableColumns(const TableShape& shape);

// Opens the database at path for writing (a missing or empty file becomes a new one) in
// write-ahead-log mode with full syncs, creates the table when it is missing (one TEXT column
// per label, in field order) and checks that its columns are the labels, in any order, blind
// to ASCII case, besides a column submission_token; with tokens, that column (UNIQUE) is
// made with the table, or given to a table without it, as an earlier version made it; or, for
// reading, opens it read-only and checks its table. Labels and the table name are UTF-8. Returns
// why it refused, to follow the file name ("table FORM has no column \"ZIP\"; it has ...", "the
// database is read-only", "SQLite output needs libsqlite3 (Debian libsqlite3-0)"); a refused
// existing database or other file is left as it was, with no file made beside it, and nothing is
// then open.
[[nodiscard]] Failure openRecordDatabase(const std::string& path, const std::string& table,
                                         const std::vector<std::string>& labels,
                                         RecordDatabase& database,
                                         int busyTimeoutMs = RECORD_DATABASE_BUSY_TIMEOUT_MS,
                                         StoreAccess access = StoreAccess::Write,
                                         bool tokens = false);

// openRecordDatabase for a table of any shape (openRecordDatabase is the shape of TEXT
// columns named by the labels).
[[nodiscard]] Failure openShapedDatabase(const std::string& path, const std::string& table,
                                         const TableShape& shape, RecordDatabase& database,
                                         int busyTimeoutMs = RECORD_DATABASE_BUSY_TIMEOUT_MS,
                                         StoreAccess access = StoreAccess::Write);

// Inserts typed rows (one value per column: NULL, an integer or a text) in one transaction,
// each entered at the transaction's start; all of them, or none with SQLite's words why.
// tokens, when given, holds each row's submission token (empty: none): a row whose token the
// table holds already is not inserted, its row id is that of the row that holds it, and it
// is counted in repeated.
[[nodiscard]] Failure insertTypedRows(RecordDatabase& database,
                                      std::span<const std::vector<StoredValue>> rows,
                                      std::vector<RecordId>* rowids = nullptr,
                                      std::span<const std::string> tokens = {},
                                      std::size_t* repeated = nullptr);

// Inserts one record (UTF-8 values in field order) in a transaction of its own: written once
// its COMMIT has returned, else SQLite's words for the failure ("database or disk is full")
// and the record is not in the table.
[[nodiscard]] Failure insertRecord(RecordDatabase& database,
                                   const std::vector<std::string>& values);

// Inserts the records in one transaction: all of them, or none with SQLite's words why.
// rowids, when given, gets the row id of each record inserted. A record whose submission
// token the table holds already is not inserted, as with insertTypedRows.
[[nodiscard]] Failure insertRecords(RecordDatabase& database, std::span<const Record> records,
                                    std::vector<RecordId>* rowids = nullptr,
                                    std::size_t* repeated = nullptr);

// Closes the database, if open; the records inserted are already on the disk.
void closeRecordDatabase(RecordDatabase& database);

// The open of STORE_KINDS' row for SQLite: request.table of the database at request.path.
[[nodiscard]] Failure openSqliteStore(RecordStore& store, const StoreRequest& request);

}  // namespace kit
