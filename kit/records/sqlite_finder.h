// The records of an SQLite table found by a query, paged by identity, counted, changed and
// deleted: each query one statement with bound parameters, each change or delete one
// transaction that applies only while the row still holds what was shown and keeps what it
// replaced in the table <table>_changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/records/record_store.h"
#include "kit/records/sqlite_records.h"

namespace kit {

// The table of a record table's changes: "MEMBER_changes".
std::string changesTableOf(const std::string& table);

// Gives the store its find, count and read, and for writing its change and delete, over the
// open database's table of these columns (the labels, in field order). The identity is the
// table's id column where it has one that is no field's, else its rowid. Why not: SQLite's
// words.
[[nodiscard]] Failure addSqliteFinder(RecordStore& store,
                                      const std::shared_ptr<RecordDatabase>& database,
                                      const std::string& table,
                                      const std::vector<std::string>& labels, StoreAccess access);

// Gives the store of a typed form's table (id, entered_at and a typed column per value) its
// read, in the order of id, each value as the form's records hold it: minor units of a
// decimal back to its places (2550 with 2 places is "25.50"), NULL back to empty, dates as
// stored (ISO 8601); id is the identity, neither it nor entered_at a value. Find and count
// check the query on the values read back. For writing, also its change and delete: the row
// named by its values as stored (minor units, NULL, ISO dates), the new record given by its
// fields' texts as a write takes it, checked by the one checker and stored typed. Why not:
// SQLite's words.
[[nodiscard]] Failure addTypedSqliteReader(RecordStore& store,
                                           const std::shared_ptr<RecordDatabase>& database,
                                           const std::string& table, const forms::Form& form,
                                           StoreAccess access);

// Reads the changes kept of the table of the database at path, oldest first, until visit
// returns false; none when the table has none. Why not: the system's or SQLite's words.
[[nodiscard]] Failure readSqliteChanges(const std::string& path, const std::string& table,
                                        const ChangeVisitor& visit);

}  // namespace kit
