// libsqlite3, loaded with dlopen when a database is first opened, so that no other command
// loads it: the functions the record stores call, and the few statements they share.
#pragma once

#ifdef HAVE_SQLITE

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "kit/records/record.h"

namespace kit {

// The functions of libsqlite3 the stores call, with the types its header gives them.
struct Sqlite {
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_close) close;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_errstr) errstr;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_prepare_v3) prepare_v3;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_reset) reset;
    decltype(&sqlite3_clear_bindings) clear_bindings;
    decltype(&sqlite3_bind_text64) bind_text64;
    decltype(&sqlite3_bind_double) bind_double;
    decltype(&sqlite3_bind_int64) bind_int64;
    decltype(&sqlite3_bind_null) bind_null;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_bytes) column_bytes;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_column_type) column_type;
    decltype(&sqlite3_get_autocommit) get_autocommit;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    decltype(&sqlite3_sleep) sleep;
    decltype(&sqlite3_db_readonly) db_readonly;
    decltype(&sqlite3_changes) changes;
    decltype(&sqlite3_last_insert_rowid) last_insert_rowid;
    decltype(&sqlite3_create_function_v2) create_function_v2;
    decltype(&sqlite3_value_text) value_text;
    decltype(&sqlite3_value_bytes) value_bytes;
    decltype(&sqlite3_value_type) value_type;
    decltype(&sqlite3_result_text64) result_text64;
    decltype(&sqlite3_result_double) result_double;
    decltype(&sqlite3_result_null) result_null;
};

// The library, loaded at the first call; nothing when it or one of its functions is missing.
const Sqlite* sqlite();

// The library, once a database is open.
const Sqlite& lib();

// A name as SQL reads it: in double quotes, each double quote doubled.
std::string quotedIdentifier(std::string_view name);

// Runs one statement of SQL with no parameters to its end; SQLite's words when it fails.
[[nodiscard]] Failure runStatement(sqlite3* connection, std::string_view sql);

// Ends a failed transaction, if one is still open, so that none of it stays.
void rollBack(sqlite3* connection);

// A column's value as a record holds it: its text, NULL as empty.
std::string columnText(sqlite3_stmt* statement, int column);

}  // namespace kit

#endif
