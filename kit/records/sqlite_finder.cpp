/*
 * Turns record queries into SQL over one SQLite table and hands its rows back as records. The two
 * add functions build a Finder of quoted names and give the store closures that share it, which
 * keeps the database object alive as long as they are. Row queries put the identity in result
 * column 0 and the values after it. A change or delete goes through applyChange, which matches the
 * row by identity and shown values and saves the old values in the same transaction. Reading the
 * saved changes uses a separate read-only connection.
 */
#include "kit/records/sqlite_finder.h"

#ifdef HAVE_SQLITE
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "console/ascii.h"
#include "kit/records/case_fold.h"
#include "kit/records/field_value_check.h"
#include "kit/records/sqlite_library.h"
#include "kit/records/text_formats.h"
#include "kit/records/typed_record.h"
#endif

namespace kit {

// The name comes back unquoted: callers quote it to splice it into SQL, while the lookup in
// readSqliteChanges binds it as a plain value. For club it is club_changes.
std::string changesTableOf(const std::string& table) {
    return table + "_changes";
}

#ifdef HAVE_SQLITE

namespace {

// A prepared statement, finalized at the end of its scope.
struct Statement {
    // Stays null until prepare succeeds. Finalizing a null handle does nothing in SQLite, so a
    // failed prepare needs no special path.
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    // Not copyable, since two copies would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { lib().finalize(handle); }
};

// The statement must be empty when passed in: its handle is overwritten here without finalizing an
// earlier one. On failure the answer is the connection's own message.
Failure prepare(sqlite3* connection, const std::string& sql, Statement& statement) {
    if (lib().prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &statement.handle,
                         nullptr) != SQLITE_OK) {
        return lib().errmsg(connection);
    }
    return std::nullopt;
}

// SQLITE_TRANSIENT makes SQLite take its own copy during the call, so a caller may pass a
// temporary, as keepChange does with its JSON. The length is given, so the text need not end at a
// zero byte.
void bindText(sqlite3_stmt* statement, int place, const std::string& text) {
    lib().bind_text64(statement, place, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Binds the condition's values from place on; returns the next place.
int bindCondition(sqlite3_stmt* statement, const SqlCondition& condition, int place) {
    // The parameters must stand in the order of the condition's placeholders, because they are
    // bound by position. A value that has a number is bound as a double, so SQLite compares it as
    // a number and not as text.
    for (const SqlValue& value : condition.parameters) {
        if (value.number) {
            lib().bind_double(statement, place++, *value.number);
        } else {
            bindText(statement, place++, value.text);
        }
    }
    return place;
}

// scrkit_fold(text): the text case-folded, for a part found blind to case.
void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    // NULL stays NULL and does not turn into an empty text, so a stored NULL remains distinct from
    // '' after folding.
    if (lib().value_type(arguments[0]) == SQLITE_NULL) {
        lib().result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(lib().value_text(arguments[0]));
    // The bytes are asked for after the text, so that the length is that of the UTF-8 form just
    // fetched.
    const std::string folded =
        foldedCase({text, static_cast<std::size_t>(lib().value_bytes(arguments[0]))});
    // The folded string dies when this function returns, so SQLite has to copy the result.
    lib().result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// scrkit_number(text): the number a numeric field's text holds, or NULL.
void numberFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* text = reinterpret_cast<const char*>(lib().value_text(arguments[0]));
    // A NULL argument gives a null text pointer, and no view may be built on that. Text that holds
    // no number, such as abc, ends as NULL too, and a comparison with NULL is not true in SQL, so
    // such a row falls outside a numeric range.
    const std::optional<double> number =
        text == nullptr
            ? std::nullopt
            : numberIn({text, static_cast<std::size_t>(lib().value_bytes(arguments[0]))});
    if (number) {
        lib().result_double(context, *number);
    } else {
        lib().result_null(context);
    }
}

// Functions belong to a connection, so this must run before a statement that calls them is
// prepared on it.
Failure registerFunctions(sqlite3* connection) {
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    const std::pair<std::string_view, Function> functions[] = {
        {SQL_FOLD_FUNCTION, foldFunction}, {SQL_NUMBER_FUNCTION, numberFunction}};
    for (const auto& [name, function] : functions) {
        // Declared with exactly one argument, which is why the functions read arguments[0] without
        // looking at the count. SQLITE_DETERMINISTIC promises SQLite the same result for the same
        // text, so neither function may come to depend on outside state.
        if (lib().create_function_v2(connection, std::string(name).c_str(), 1,
                                     SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, function, nullptr,
                                     nullptr, nullptr) != SQLITE_OK) {
            return lib().errmsg(connection);
        }
    }
    return std::nullopt;
}

// An open table's finder: its names as SQL reads them.
struct Finder {
    // Shared with the store's closures through the Finder, so the database object outlives each
    // query they run.
    std::shared_ptr<RecordDatabase> database;
    std::string table;                 // quoted
    std::string changes;               // quoted
    // Parallel to labels and, in a typed table, to typedFields: index i means the same value in
    // each, and in Record::values.
    std::vector<std::string> columns;  // quoted, in field order
    std::vector<std::string> labels;   // as the JSON of old values names them
    std::string identity;              // "rowid" or "\"id\""
    // The identity comes first, so the values start at result column 1. The readers below depend
    // on that offset.
    std::string selectColumns;         // "rowid, \"Name\", ..."
    // A typed table's fields, one per column: values stored typed (NULL empty, decimals in
    // minor units) and the new ones checked by the one checker; none for a table of labels.
    std::shared_ptr<const forms::Form> typedForm;
    // Being empty is what marks a table of labels for the methods below. It is filled together
    // with typedForm, and the two must stay in step.
    std::vector<forms::Field> typedFields;

    sqlite3* connection() const { return database->connection; }
};

// The table's id column when it has one that is no field's, else its rowid.
Failure identityOf(Finder& finder, const std::string& table) {
    // SQLite column names ignore ASCII case, so a field labelled ID would be the same column as
    // id. Its values are the user's and may repeat or be empty, so the rowid is used instead.
    for (const std::string& label : finder.labels) {
        if (console::equalIgnoringAsciiCase(label, "id")) {
            finder.identity = "rowid";
            return std::nullopt;
        }
    }
    Statement statement;
    if (Failure failure = prepare(finder.connection(),
                                  "SELECT name FROM pragma_table_info(?1, 'main') WHERE name = "
                                  "'id' COLLATE NOCASE",
                                  statement)) {
        return failure;
    }
    bindText(statement.handle, 1, table);
    const int status = lib().step(statement.handle);
    if (status == SQLITE_ROW) {
        // Uses the column's own spelling as the table declares it, quoted for splicing into later
        // SQL.
        finder.identity = quotedIdentifier(columnText(statement.handle, 0));
    } else if (status == SQLITE_DONE) {
        finder.identity = "rowid";
    } else {
        return lib().errmsg(finder.connection());
    }
    return std::nullopt;
}

// A typed column's value as a record holds it: NULL empty, a decimal's minor units with its
// places, the rest as its text.
std::string typedValueAt(sqlite3_stmt* statement, int column, const forms::Field& field) {
    // The storage type is read before the text, because fetching text can convert the value and
    // change what column_type reports.
    const int type = lib().column_type(statement, column);
    if (type == SQLITE_NULL) return {};
    // A decimal is scaled back only when it is stored as an integer: 2550 with 2 places becomes
    // 25.50. One stored in another form is passed on as its text.
    if (type == SQLITE_INTEGER && field.traits.type == forms::FieldType::Decimal) {
        return decimalText(lib().column_int64(statement, column), field.traits.places);
    }
    return columnText(statement, column);
}

// Reads the values as plain text, starting at result column first. A NULL shows as an empty value,
// which stillAsShown allows for when the row is matched again.
Record recordAt(sqlite3_stmt* statement, std::size_t fields, int first) {
    Record record;
    for (std::size_t i = 0; i < fields; ++i) {
        record.values.push_back(columnText(statement, first + static_cast<int>(i)));
    }
    return record;
}

// The row's values from column first on, typed when the table is.
Record rowRecord(const Finder& finder, sqlite3_stmt* statement, int first) {
    // Both kinds of table pass through here, so the record reported after a refused change has the
    // same form as the one that was read before.
    if (finder.typedFields.empty()) return recordAt(statement, finder.columns.size(), first);
    Record record;
    for (std::size_t i = 0; i < finder.typedFields.size(); ++i) {
        record.values.push_back(
            typedValueAt(statement, first + static_cast<int>(i), finder.typedFields[i]));
    }
    return record;
}

// Binds a value in its stored form.
void bindStored(sqlite3_stmt* statement, int place, const StoredValue& value) {
    // The kind decides the SQLite type that is stored and compared. A decimal bound as text would
    // not match the integer in its column.
    if (value.kind == StoredValue::Null) {
        lib().bind_null(statement, place);
    } else if (value.kind == StoredValue::Integer) {
        lib().bind_int64(statement, place, value.integer);
    } else {
        bindText(statement, place, value.text);
    }
}

Failure findRows(const Finder& finder, const RecordQuery& query, const RecordPage& page,
                 const RecordVisitor& visit) {
    using From = RecordPage::From;
    const SqlCondition condition = sqlCondition(query, finder.columns, finder.identity);
    // Pages from the end or before a row are read in falling order, so that LIMIT keeps the rows
    // nearest to the starting point. They are handed over in that order: before 5, the ids come as
    // 3, 2, 1.
    const bool backwards = page.from == From::Last || page.from == From::Before;
    // The parentheses keep an OR inside the condition from reaching past the bound on the identity
    // that may follow.
    std::string sql = "SELECT " + finder.selectColumns + " FROM " + finder.table + " WHERE (" +
                      condition.sql + ")";
    if (page.from == From::After) sql += " AND " + finder.identity + " > ?";
    if (page.from == From::Before) sql += " AND " + finder.identity + " < ?";
    sql += " ORDER BY " + finder.identity + (backwards ? " DESC" : "") + " LIMIT ?";
    Statement statement;
    if (Failure failure = prepare(finder.connection(), sql, statement)) return failure;
    // The text holds the condition first, then the identity bound, then the limit, and the values
    // must be bound in that same order. place carries the next free number through the three
    // steps.
    int place = bindCondition(statement.handle, condition, 1);
    if (page.from == From::After || page.from == From::Before) {
        lib().bind_int64(statement.handle, place++, page.id.number);
    }
    // SQLite takes a signed 64-bit limit. A larger one becomes -1, which SQLite reads as no limit.
    const std::int64_t limit = page.limit > static_cast<std::size_t>(INT64_MAX)
                                   ? -1
                                   : static_cast<std::int64_t>(page.limit);
    lib().bind_int64(statement.handle, place, limit);
    int status = SQLITE_OK;
    while ((status = lib().step(statement.handle)) == SQLITE_ROW) {
        const RecordId id{lib().column_int64(statement.handle, 0)};
        // A visitor that returns false ends the search as a success, and the Statement is
        // finalized on the way out.
        if (!visit(id, recordAt(statement.handle, finder.columns.size(), 1))) return std::nullopt;
    }
    // The loop also ends on an error or a busy database. Just SQLITE_DONE means that the rows ran
    // out.
    if (status != SQLITE_DONE) return lib().errmsg(finder.connection());
    return std::nullopt;
}

Failure countRows(const Finder& finder, const RecordQuery& query, std::int64_t& found) {
    const SqlCondition condition = sqlCondition(query, finder.columns, finder.identity);
    Statement statement;
    if (Failure failure = prepare(
            finder.connection(), "SELECT count(*) FROM " + finder.table + " WHERE " + condition.sql,
            statement)) {
        return failure;
    }
    bindCondition(statement.handle, condition, 1);
    // count(*) gives one row even when nothing matches, so a missing row is an error and not a
    // count of 0. found is left as it was in that case.
    if (lib().step(statement.handle) != SQLITE_ROW) return lib().errmsg(finder.connection());
    found = lib().column_int64(statement.handle, 0);
    return std::nullopt;
}

// The condition that the row of identity ?1 still holds the values shown, bound from ?2 on:
// NULL-safe, and in a table of labels an empty value shown is also a NULL stored (a typed
// table's values are bound as stored: NULL for an empty one).
std::string stillAsShown(const Finder& finder) {
    // For the columns "Name" and "Amount" the result starts: rowid = ?1 AND ("Name" IS ?2 OR
    // ("Name" IS NULL AND ?2 = '')), and goes on likewise with ?3. Numbered places let one bound
    // value serve twice.
    std::string sql = finder.identity + " = ?1";
    for (std::size_t i = 0; i < finder.columns.size(); ++i) {
        const std::string place = "?" + std::to_string(i + 2);
        const std::string& column = finder.columns[i];
        // IS is true for two NULLs, where = would give NULL and the row would look changed
        // although nobody touched it.
        sql += " AND (" + column + " IS " + place;
        sql += finder.typedFields.empty() ? " OR (" + column + " IS NULL AND " + place + " = ''))"
                                          : ")";
    }
    return sql;
}

// Needs one shown value per label. applyChange checks that count before it comes here. In a typed
// table the values are written by their fields, so an empty date becomes null and not an empty
// string.
std::string oldValuesJson(const Finder& finder, const Record& shown) {
    std::string json = "{";
    for (std::size_t i = 0; i < finder.labels.size(); ++i) {
        json += (i == 0 ? "" : ",") + jsonString(finder.labels[i]) + ":" +
                (finder.typedFields.empty() ? jsonString(shown.values[i])
                                            : jsonOfValue(finder.typedFields[i], shown.values[i]));
    }
    return json + "}";
}

// The record of that identity as it is now, or none when it is gone.
Failure currentRecord(const Finder& finder, RecordId id, std::optional<Record>& now) {
    // No matching row is not a failure: now simply stays empty, and applyChange takes that to mean
    // that the record was deleted.
    Statement statement;
    if (Failure failure = prepare(finder.connection(),
                                  "SELECT " + finder.selectColumns + " FROM " + finder.table +
                                      " WHERE " + finder.identity + " = ?1",
                                  statement)) {
        return failure;
    }
    lib().bind_int64(statement.handle, 1, id.number);
    const int status = lib().step(statement.handle);
    if (status == SQLITE_ROW) {
        now = rowRecord(finder, statement.handle, 1);
    } else if (status != SQLITE_DONE) {
        return lib().errmsg(finder.connection());
    }
    return std::nullopt;
}

Failure keepChange(const Finder& finder, RecordId id, std::string_view kind, const Record& shown) {
    // Created with the first change that applies. It runs inside the caller's transaction, so a
    // rollback removes the table again along with its row. id is the changed record's identity and
    // may repeat, hence no key on it.
    const std::string create = "CREATE TABLE IF NOT EXISTS " + finder.changes +
                               " (id INTEGER NOT NULL, time TEXT NOT NULL, kind TEXT NOT NULL, "
                               "old_values TEXT NOT NULL)";
    if (Failure failure = runStatement(finder.connection(), create)) return failure;
    Statement statement;
    if (Failure failure = prepare(finder.connection(),
                                  "INSERT INTO " + finder.changes +
                                      " VALUES (?1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?2, ?3)",
                                  statement)) {
        return failure;
    }
    lib().bind_int64(statement.handle, 1, id.number);
    bindText(statement.handle, 2, std::string(kind));
    bindText(statement.handle, 3, oldValuesJson(finder, shown));
    if (lib().step(statement.handle) != SQLITE_DONE) return lib().errmsg(finder.connection());
    return std::nullopt;
}

// Runs the UPDATE or DELETE (the identity ?1, the values shown from ?2, the new values
// after them) in one transaction with the row of its change; nothing written when the row no
// longer holds what was shown.
ChangeResult applyChange(const Finder& finder, const std::string& sql, RecordId id,
                         std::string_view kind, const Record& shown,
                         const std::vector<StoredValue>* changed) {
    const std::size_t fields = finder.columns.size();
    // Checked before the transaction starts, because the loops below and oldValuesJson index the
    // values by column without a bounds check.
    if (shown.values.size() != fields || (changed != nullptr && changed->size() != fields)) {
        return changeNotWritten("a record of another number of values than the table's " +
                                std::to_string(fields) + " columns");
    }
    sqlite3* const connection = finder.connection();
    // IMMEDIATE takes the write lock now. From here to the commit or rollback no other connection
    // can write, so the match, the look at the current row and the saved old values all concern
    // the same state.
    if (Failure failure = runStatement(connection, "BEGIN IMMEDIATE")) {
        return changeNotWritten(*failure);
    }
    // Takes the message by value: errmsg points into the connection, and the rollback would
    // replace its text before it was reported.
    const auto failed = [connection](std::string why) {
        rollBack(connection);
        return changeNotWritten(std::move(why));
    };
    Statement statement;
    if (Failure failure = prepare(connection, sql, statement)) return failed(*failure);
    lib().bind_int64(statement.handle, 1, id.number);
    for (std::size_t i = 0; i < fields; ++i) {
        // In a table of labels an empty value is bound as '' and matched by the extra NULL test.
        // In a typed table it is bound as NULL, and 25.50 as the integer 2550, just as the row
        // holds them.
        bindStored(statement.handle, static_cast<int>(i + 2),
                   finder.typedFields.empty()
                       ? StoredValue{StoredValue::Text, 0, shown.values[i]}
                       : storedValueOf(finder.typedFields[i], shown.values[i]));
        if (changed != nullptr) {
            // The new values follow the shown ones: with 2 columns the shown take ?2 and ?3, the
            // new ?4 and ?5. changeRow numbers its SET list by the same sum.
            bindStored(statement.handle, static_cast<int>(fields + i + 2), (*changed)[i]);
        }
    }
    if (lib().step(statement.handle) != SQLITE_DONE) return failed(lib().errmsg(connection));
    // Read before keepChange, whose INSERT would replace the count. Setting a column to the value
    // it already has still counts as a change, so 0 means that no row matched.
    if (lib().changes(connection) == 0) {
        ChangeResult meanwhile;
        meanwhile.changedMeanwhile = true;
        // Read before the rollback, while the lock still keeps the row as it was when the
        // statement failed to match it.
        if (Failure failure = currentRecord(finder, id, meanwhile.now)) return failed(*failure);
        meanwhile.failure = std::string(meanwhile.now ? CHANGED_MEANWHILE : DELETED_MEANWHILE);
        rollBack(connection);
        return meanwhile;
    }
    // The old values are saved before the commit, so if saving them fails the change itself is
    // undone as well.
    if (Failure failure = keepChange(finder, id, kind, shown)) return failed(*failure);
    if (Failure failure = runStatement(connection, "COMMIT")) return failed(*failure);
    return {};
}

ChangeResult changeRow(const Finder& finder, RecordId id, const Record& shown,
                       const Record& changed) {
    std::string sql = "UPDATE " + finder.table + " SET ";
    // SET comes first in the text, but its places are numbered after those of the WHERE: with 2
    // columns it reads "Name" = ?4, "Amount" = ?5.
    for (std::size_t i = 0; i < finder.columns.size(); ++i) {
        sql += (i == 0 ? "" : ", ") + finder.columns[i] + " = ?" +
               std::to_string(finder.columns.size() + i + 2);
    }
    sql += " WHERE " + stillAsShown(finder);
    std::vector<StoredValue> values;
    if (finder.typedForm == nullptr) {
        for (const std::string& value : changed.values) {
            values.push_back({StoredValue::Text, 0, value});
        }
    } else {
        // A typed record is given by its fields' texts, as a write takes it.
        const CheckedRecord checked =
            checkRecordColumns(*finder.typedForm, changed.values, today());
        // Refuses before a transaction is opened, so a bad value takes no lock and writes nothing.
        // One message is reported, that of the first problem.
        if (!checked.problems.empty()) return changeNotWritten(checked.problems.front().message);
        for (std::size_t c = 0; c < checked.values.size(); ++c) {
            // Two conversions in a row: the checker turns the typed text into a record's value,
            // then this gives its stored form. For a decimal of 2 places, 50 ends as the integer
            // 5000.
            values.push_back(storedValueOf(finder.typedFields[c], checked.values[c]));
        }
    }
    return applyChange(finder, sql, id, "change", shown, &values);
}

ChangeResult deleteRow(const Finder& finder, RecordId id, const Record& shown) {
    // With no new values the places stop at the shown ones, so the null pointer makes applyChange
    // skip the second binding and its count check.
    return applyChange(finder, "DELETE FROM " + finder.table + " WHERE " + stillAsShown(finder), id,
                       "delete", shown, nullptr);
}

// The change and delete of a table open for writing: each of the record as it was shown.
void addChangeAndDelete(RecordStore& store, const std::shared_ptr<Finder>& finder,
                        StoreAccess access) {
    // A store opened for reading keeps these two unset, and a change asked of it is refused as
    // something the store cannot do.
    if (access != StoreAccess::Write) return;
    store.change = [finder](RecordId id, const Record& shown, const Record& changed) {
        return changeRow(*finder, id, shown, changed);
    };
    store.remove = [finder](RecordId id, const Record& shown) {
        return deleteRow(*finder, id, shown);
    };
}

}  // namespace

Failure addSqliteFinder(RecordStore& store, const std::shared_ptr<RecordDatabase>& database,
                        const std::string& table, const std::vector<std::string>& labels,
                        StoreAccess access) {
    auto finder = std::make_shared<Finder>();
    finder->database = database;
    finder->table = quotedIdentifier(table);
    finder->changes = quotedIdentifier(changesTableOf(table));
    finder->labels = labels;
    for (const std::string& label : labels) finder->columns.push_back(quotedIdentifier(label));
    // The steps that can fail come before the store is touched, so on failure it has gained none
    // of these abilities. identityOf also needs the labels filled in above.
    if (Failure failure = registerFunctions(database->connection)) return failure;
    if (Failure failure = identityOf(*finder, table)) return failure;
    finder->selectColumns = finder->identity;
    for (const std::string& column : finder->columns) finder->selectColumns += ", " + column;

    store.find = [finder](const RecordQuery& query, const RecordPage& page,
                          const RecordVisitor& visit) {
        return findRows(*finder, query, page, visit);
    };
    store.count = [finder](const RecordQuery& query, std::int64_t& found) {
        return countRows(*finder, query, found);
    };
    // Reading everything is a find with a default query and page, so it yields the same records in
    // the same order of identity.
    store.read = [finder](const RecordVisitor& visit) { return findRows(*finder, {}, {}, visit); };
    addChangeAndDelete(store, finder, access);
    return std::nullopt;
}

// Sets no find or count and registers no SQL functions, since the statements built for a typed
// table do not call them.
Failure addTypedSqliteReader(RecordStore& store, const std::shared_ptr<RecordDatabase>& database,
                             const std::string& table, const forms::Form& form,
                             StoreAccess access) {
    auto finder = std::make_shared<Finder>();
    finder->database = database;
    finder->table = quotedIdentifier(table);
    finder->changes = quotedIdentifier(changesTableOf(table));
    finder->identity = "\"id\"";
    finder->selectColumns = finder->identity;
    // The form is copied, so the store may outlive the one passed in.
    finder->typedForm = std::make_shared<const forms::Form>(form);
    for (const RecordColumn& column : recordColumns(form)) {
        finder->labels.push_back(column.name);
        finder->columns.push_back(quotedIdentifier(column.name));
        finder->selectColumns += ", " + finder->columns.back();
        // A column refers to its field by index, so the field is looked up and not assumed to
        // stand at the column's own position.
        finder->typedFields.push_back(form.fields[column.field]);
    }
    store.read = [finder](const RecordVisitor& visit) -> Failure {
        Statement statement;
        if (Failure failure = prepare(
                finder->connection(),
                "SELECT " + finder->selectColumns + " FROM " + finder->table + " ORDER BY id",
                statement)) {
            return failure;
        }
        int status = SQLITE_OK;
        while ((status = lib().step(statement.handle)) == SQLITE_ROW) {
            if (!visit(RecordId{lib().column_int64(statement.handle, 0)},
                       rowRecord(*finder, statement.handle, 1))) {
                return std::nullopt;
            }
        }
        // Reached when the rows end or a step fails. A visitor that stops early has already
        // returned above.
        if (status != SQLITE_DONE) return lib().errmsg(finder->connection());
        return std::nullopt;
    };
    addChangeAndDelete(store, finder, access);
    return std::nullopt;
}

Failure readSqliteChanges(const std::string& path, const std::string& table,
                          const ChangeVisitor& visit) {
    // Asked first, because the SQLite calls below go through lib().
    if (sqlite() == nullptr) return "SQLite needs libsqlite3 (Debian libsqlite3-0)";
    struct stat status {};
    // Gives the system's reason for a missing or unreachable path, which is more exact than
    // SQLite's general words for a file it cannot open.
    if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
    sqlite3* connection = nullptr;
    // A name that starts with file: could be taken for a URI. As ./file:x.db it stays a plain file
    // name.
    const std::string filePath = path.starts_with("file:") ? "./" + path : path;
    if (lib().open_v2(filePath.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The message is copied before the close, since it belongs to the connection. SQLite
        // leaves the connection null when it had no memory for one, and then the text for that
        // code is used.
        std::string failure =
            connection != nullptr ? lib().errmsg(connection) : lib().errstr(SQLITE_NOMEM);
        lib().close(connection);
        return failure;
    }
    lib().busy_timeout(connection, RECORD_DATABASE_BUSY_TIMEOUT_MS);
    Failure failure;
    {
        // This scope finalizes both statements before the close below. sqlite3_close refuses a
        // connection that still has statements and leaves it open.
        Statement exists;
        failure = prepare(connection,
                          "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", exists);
        if (!failure) {
            bindText(exists.handle, 1, changesTableOf(table));
            const int found = lib().step(exists.handle);
            // A table without a changes table is no error: the lookup ends with SQLITE_DONE and
            // the visitor is not called.
            if (found == SQLITE_ROW) {
                Statement statement;
                // Ordered by rowid, because id names the changed record and says nothing of when
                // the change was made.
                failure = prepare(connection,
                                  "SELECT id, time, kind, old_values FROM " +
                                      quotedIdentifier(changesTableOf(table)) + " ORDER BY rowid",
                                  statement);
                int step = SQLITE_ROW;
                // A failed prepare keeps step at SQLITE_ROW and skips the loop, so its message is
                // not replaced below.
                while (!failure && (step = lib().step(statement.handle)) == SQLITE_ROW) {
                    const RecordChange change{
                        lib().column_int64(statement.handle, 0), columnText(statement.handle, 1),
                        columnText(statement.handle, 2), columnText(statement.handle, 3)};
                    if (!visit(change)) break;
                }
                // SQLITE_ROW here means that the visitor stopped early, which is a success, as is
                // running out of rows.
                if (!failure && step != SQLITE_ROW && step != SQLITE_DONE) {
                    failure = lib().errmsg(connection);
                }
            } else if (found != SQLITE_DONE) {
                failure = lib().errmsg(connection);
            }
        }
    }
    lib().close(connection);
    return failure;
}

#else

// Built without SQLite, this reports success and leaves the store as it was.
Failure addSqliteFinder(RecordStore&, const std::shared_ptr<RecordDatabase>&, const std::string&,
                        const std::vector<std::string>&, StoreAccess) {
    return std::nullopt;
}

Failure addTypedSqliteReader(RecordStore&, const std::shared_ptr<RecordDatabase>&,
                             const std::string&, const forms::Form&, StoreAccess) {
    return std::nullopt;
}

// Unlike the two above, this one has an answer to give, so it fails with the reason.
Failure readSqliteChanges(const std::string&, const std::string&, const ChangeVisitor&) {
    return "SQLite needs libsqlite3 (Debian libsqlite3-0)";
}

#endif

}  // namespace kit
