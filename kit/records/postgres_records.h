// A table of a PostgreSQL database that a form's records are stored in, through libpq: an
// identity column id, the time each row was entered (entered_at), one column per field named
// by its label, the submission token of a record posted from a served page (submission_token,
// UNIQUE; NULL for none), and one row per record. A batch of records is one transaction, retried
// when the server asks for it (serialization failure, deadlock); a lost connection fails the write
// that met it, with libpq's reason, and is made again, with backoff, at a later write. A table with
// an id is also found and counted by criteria (one statement, values bound, keyset paging by id),
// and its records changed or deleted only while they are as shown, each in one transaction with its
// row of <table>_changes. libpq is loaded when a PostgreSQL store is first opened, so that no other
// command loads it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "forms/form.h"
#include "kit/records/record.h"
#include "kit/records/record_store.h"

namespace kit {

struct PostgresTable;

// The column the table is made with for a field: its label (or, on a form with a field
// table, its name), its SQL type, and whether an empty value is stored as NULL (a typed one).
struct PostgresColumn {
    std::string name;  // UTF-8
    std::string type;  // "text", "bigint", "numeric(8,2)", "date"
    bool nullWhenEmpty = false;
};

// The columns the table of a form's records is made with, in field order: text columns named
// by the labels; on a form with a field table one column per value (joined fields are one)
// named by the fields' names, integer bigint, decimal numeric(p,s) (p the field's length, s its
// places), date date, the rest text.
std::vector<PostgresColumn> postgresColumns(const forms::Form& form);

// Connects to the database at address (a libpq URI or keyword string) and, for writing,
// makes the table when it is missing (under an advisory lock on its name, so that processes
// starting at once agree on it); checks that an existing table's columns are the labels (in
// any order, blind to ASCII case) besides id, entered_at and submission_token. With tokens
// (for writing) the table is made with submission_token (UNIQUE), or given it under the lock
// when an earlier version made it without. Returns why not, with no
// password in it ("table FORM has no column \"ZIP\"; it has ...", libpq's reason for a
// failed connection, "PostgreSQL output needs libpq (Debian libpq5)"); nothing is then open.
[[nodiscard]] Failure openPostgresTable(const std::string& address, const std::string& table,
                                        const std::vector<PostgresColumn>& columns,
                                        StoreAccess access, std::shared_ptr<PostgresTable>& opened,
                                        bool tokens = false);

// Inserts the records in one transaction: all of them once its COMMIT has returned, or none
// with the reason (the server's or libpq's words); ids, when given, gets each row's id. A
// record whose submission token the table holds already (or an earlier record of the batch
// has) is not inserted: its id is that of the row that holds the token, and it is counted in
// repeated; the row of a token another process is inserting at the same time is waited for.
// A connection found lost before anything was sent is made again first; one lost during the
// write fails it.
[[nodiscard]] Failure insertPostgresRecords(PostgresTable& table, std::span<const Record> records,
                                            std::vector<RecordId>* ids = nullptr,
                                            std::size_t* repeated = nullptr);

// Reads the records back in the order of their id.
[[nodiscard]] Failure readPostgresRecords(PostgresTable& table, const RecordVisitor& visit);

// Reads the changes and deletes kept in <table>_changes, oldest first (by time, then id), the
// time as SQLite's log writes it (UTC, ISO 8601 to the millisecond); none when the table has
// no log yet.
[[nodiscard]] Failure readPostgresChanges(PostgresTable& table, const ChangeVisitor& visit);

// Closes the connection, if open.
void closePostgresTable(PostgresTable& table);

// The open of STORE_KINDS' row for PostgreSQL: request.table of the database at
// request.path (the address, shown as the kind's row shows it).
[[nodiscard]] Failure openPostgresStore(RecordStore& store, const StoreRequest& request);

}  // namespace kit
