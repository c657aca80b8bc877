// A table of an SQLite database that a form's records are stored in: one TEXT column per
// field, named by its label, and one row per record, each written in its own transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kit {

// How long a record waits for another process's write lock before it fails, in milliseconds.
inline constexpr int RECORD_DATABASE_BUSY_TIMEOUT_MS = 5000;

// An open record table: the connection and the INSERT of one record, its values bound in
// field order.
struct RecordDatabase {
    sqlite3* connection = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::size_t fieldCount = 0;
};

// Opens the database at path (a missing or empty file becomes a new one) in write-ahead-log
// mode with full syncs, creates the table when it is missing (one TEXT column per label, in
// field order) and checks that its columns are the labels, in any order, blind to ASCII
// case. Labels and the table name are UTF-8. Returns "" or why it refused, to follow the file
// name ("table FORM has no column \"ZIP\"; it has ..."); a refused existing database or
// other file is left as it was, with no file made beside it, and nothing is then open.
std::string openRecordDatabase(const std::string& path, const std::string& table,
                               const std::vector<std::string>& labels, RecordDatabase& database,
                               int busyTimeoutMs = RECORD_DATABASE_BUSY_TIMEOUT_MS);

// Inserts one record (UTF-8 values in field order) in a transaction of its own. Returns ""
// once its COMMIT has returned, or SQLite's words for the failure ("database or disk is
// full"); the record is then not in the table.
std::string insertRecord(RecordDatabase& database, const std::vector<std::string>& values);

// Inserts the records in one transaction: all of them, or none with SQLite's words why.
// rowids, when given, gets the row id of each record inserted.
std::string insertRecords(RecordDatabase& database,
                          std::span<const std::vector<std::string>> records,
                          std::vector<std::int64_t>* rowids = nullptr);

// Closes the database, if open; the records inserted are already on the disk.
void closeRecordDatabase(RecordDatabase& database);

}  // namespace kit
