/*
 * Resolves libsqlite3's functions at run time into one table of pointers and runs small SQL
 * helpers through it. The first call of sqlite() does the loading, and its outcome is kept for the
 * process, so a failed load is not tried again. lib() reads the same table without checking it, so
 * sqlite() must have returned non-null before lib(), or a helper that takes a connection or
 * statement, is called.
 */
#include "kit/records/sqlite_library.h"

#ifdef HAVE_SQLITE

#include <dlfcn.h>

#include <optional>

#include "kit/records/loaded_function.h"

namespace kit {

namespace {

// libsqlite3 loaded and its functions found; nothing when the library or one of them is
// missing. The library stays loaded until the process ends.
std::optional<Sqlite> loadSqlite() {
    void* const library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Sqlite f{};
    // The chain stops at the first name not found, which leaves the later pointers null, so a
    // partly filled table is dropped below.
    const bool all =
        found(library, "sqlite3_open_v2", f.open_v2) && found(library, "sqlite3_close", f.close) &&
        found(library, "sqlite3_errmsg", f.errmsg) && found(library, "sqlite3_errstr", f.errstr) &&
        found(library, "sqlite3_prepare_v2", f.prepare_v2) &&
        found(library, "sqlite3_prepare_v3", f.prepare_v3) &&
        found(library, "sqlite3_step", f.step) && found(library, "sqlite3_finalize", f.finalize) &&
        found(library, "sqlite3_reset", f.reset) &&
        found(library, "sqlite3_clear_bindings", f.clear_bindings) &&
        found(library, "sqlite3_bind_text64", f.bind_text64) &&
        found(library, "sqlite3_bind_double", f.bind_double) &&
        found(library, "sqlite3_bind_int64", f.bind_int64) &&
        found(library, "sqlite3_bind_null", f.bind_null) &&
        found(library, "sqlite3_column_text", f.column_text) &&
        found(library, "sqlite3_column_bytes", f.column_bytes) &&
        found(library, "sqlite3_column_int64", f.column_int64) &&
        found(library, "sqlite3_column_type", f.column_type) &&
        found(library, "sqlite3_get_autocommit", f.get_autocommit) &&
        found(library, "sqlite3_busy_timeout", f.busy_timeout) &&
        found(library, "sqlite3_sleep", f.sleep) &&
        found(library, "sqlite3_db_readonly", f.db_readonly) &&
        found(library, "sqlite3_changes", f.changes) &&
        found(library, "sqlite3_last_insert_rowid", f.last_insert_rowid) &&
        found(library, "sqlite3_create_function_v2", f.create_function_v2) &&
        found(library, "sqlite3_value_text", f.value_text) &&
        found(library, "sqlite3_value_bytes", f.value_bytes) &&
        found(library, "sqlite3_value_type", f.value_type) &&
        found(library, "sqlite3_result_text64", f.result_text64) &&
        found(library, "sqlite3_result_double", f.result_double) &&
        found(library, "sqlite3_result_null", f.result_null);
    if (!all) {
        dlclose(library);
        return std::nullopt;
    }
    // The handle is not closed here, as the pointers in f are valid only while the library stays
    // mapped.
    return f;
}

}  // namespace

// Loaded at the first database, not at start: every other command would pay its loading.
const Sqlite* sqlite() {
    // Initialised once even when threads race to the first call: the others wait for it.
    static const std::optional<Sqlite> library = loadSqlite();
    return library ? &*library : nullptr;
}

const Sqlite& lib() {
    return *sqlite();
}

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        // For example, a"b becomes "a""b".
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

Failure runStatement(sqlite3* connection, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed because a string_view need not end in a null byte.
    if (lib().prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &statement,
                         nullptr) != SQLITE_OK) {
        return lib().errmsg(connection);
    }
    // Starting at SQLITE_ROW makes the loop step at least once; rows the statement returns are
    // discarded.
    int status = SQLITE_ROW;
    while (status == SQLITE_ROW) status = lib().step(statement);
    Failure failure;
    // Read before finalize, since a later call on the connection may replace the message.
    if (status != SQLITE_DONE) failure = lib().errmsg(connection);
    lib().finalize(statement);
    return failure;
}

void rollBack(sqlite3* connection) {
    // SQLite ends the transaction itself after some errors, and ROLLBACK would then fail.
    if (lib().get_autocommit(connection) == 0) (void)runStatement(connection, "ROLLBACK");
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(lib().column_text(statement, column));
    if (text == nullptr) return {};
    // The byte count keeps text with embedded null bytes whole.
    return {text, static_cast<std::size_t>(lib().column_bytes(statement, column))};
}

}  // namespace kit

#endif
