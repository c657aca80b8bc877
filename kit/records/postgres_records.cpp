#include "kit/records/postgres_records.h"

#include "console/cp437.h"
#include "kit/records/postgres_address.h"
#include "kit/records/typed_record.h"

#ifdef HAVE_LIBPQ
#include <dlfcn.h>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

#include "kit/cli/diagnostics.h"
#include "kit/records/loaded_function.h"
#include "kit/records/sqlite_finder.h"
#include "kit/records/table_columns.h"
#include "kit/records/text_formats.h"
#endif

namespace kit {

namespace {

// The refusal of every PostgreSQL store where libpq is missing: from the build, or from the
// machine that runs scrkit.
constexpr std::string_view NO_LIBPQ = "PostgreSQL output needs libpq (Debian libpq5)";

}  // namespace

namespace {

// The most digits PostgreSQL's numeric(p,s) takes in p.
constexpr int MOST_NUMERIC_DIGITS = 1000;

// The SQL type of a typed field's column.
PostgresColumn typedColumn(const forms::Field& field, std::string name) {
    switch (field.traits.type) {
        case forms::FieldType::Integer:
            return {std::move(name), "bigint", true};
        case forms::FieldType::Decimal: {
            const int places = std::clamp(field.traits.places, 0, MOST_NUMERIC_DIGITS);
            const int digits = std::clamp(field.length, std::max(places, 1), MOST_NUMERIC_DIGITS);
            return {std::move(name),
                    "numeric(" + std::to_string(digits) + "," + std::to_string(places) + ")", true};
        }
        case forms::FieldType::Date:
            return {std::move(name), "date", true};
        case forms::FieldType::Text:
            return {std::move(name), "text", false};
        default:
            return {std::move(name), "text", true};
    }
}

}  // namespace

std::vector<PostgresColumn> postgresColumns(const forms::Form& form) {
    std::vector<PostgresColumn> columns;
    if (form.typed) {
        for (const RecordColumn& column : recordColumns(form)) {
            columns.push_back(typedColumn(form.fields[column.field], column.name));
        }
        return columns;
    }
    for (const forms::Field& field : form.fields) {
        columns.push_back({console::cp437ToUtf8(field.label), "text"});
    }
    return columns;
}

#ifdef HAVE_LIBPQ

namespace {

// The functions of libpq the store calls, with the types its header gives them.
struct Libpq {
    decltype(&PQconnectdb) connectdb;
    decltype(&PQstatus) status;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQfinish) finish;
    decltype(&PQsetNoticeProcessor) setNoticeProcessor;
    decltype(&PQsetClientEncoding) setClientEncoding;
    decltype(&PQconsumeInput) consumeInput;
    decltype(&PQsocket) socket;
    decltype(&PQtransactionStatus) transactionStatus;
    decltype(&PQexec) exec;
    decltype(&PQexecParams) execParams;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQresultErrorField) resultErrorField;
    decltype(&PQclear) clear;
    decltype(&PQntuples) ntuples;
    decltype(&PQnfields) nfields;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQgetlength) getlength;
    decltype(&PQescapeIdentifier) escapeIdentifier;
    decltype(&PQfreemem) freemem;
};

// libpq loaded and its functions found; nothing when the library or one of them is missing.
// The library stays loaded until the process ends.
std::optional<Libpq> loadLibpq() {
    void* const library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Libpq f{};
    const bool all =
        found(library, "PQconnectdb", f.connectdb) && found(library, "PQstatus", f.status) &&
        found(library, "PQerrorMessage", f.errorMessage) && found(library, "PQfinish", f.finish) &&
        found(library, "PQsetNoticeProcessor", f.setNoticeProcessor) &&
        found(library, "PQsetClientEncoding", f.setClientEncoding) &&
        found(library, "PQconsumeInput", f.consumeInput) && found(library, "PQsocket", f.socket) &&
        found(library, "PQtransactionStatus", f.transactionStatus) &&
        found(library, "PQexec", f.exec) && found(library, "PQexecParams", f.execParams) &&
        found(library, "PQresultStatus", f.resultStatus) &&
        found(library, "PQresultErrorField", f.resultErrorField) &&
        found(library, "PQclear", f.clear) && found(library, "PQntuples", f.ntuples) &&
        found(library, "PQnfields", f.nfields) && found(library, "PQgetvalue", f.getvalue) &&
        found(library, "PQgetlength", f.getlength) &&
        found(library, "PQescapeIdentifier", f.escapeIdentifier) &&
        found(library, "PQfreemem", f.freemem);
    if (!all) {
        dlclose(library);
        return std::nullopt;
    }
    return f;
}

// Loaded at the first PostgreSQL store, not at start: every other command would pay for it.
const Libpq* libpq() {
    static const std::optional<Libpq> library = loadLibpq();
    return library ? &*library : nullptr;
}

const Libpq& lib() {
    return *libpq();
}

// The columns the store keeps for itself, which no label may name.
constexpr std::string_view ID_COLUMN = "id";
constexpr std::string_view ENTERED_COLUMN = "entered_at";
constexpr std::string_view KEPT_COLUMNS[] = {ID_COLUMN, ENTERED_COLUMN, SUBMISSION_TOKEN_NAME};

// How often a transaction the server refused as a serialization failure or a deadlock is
// tried in all, and the longest wait before the first retry (doubled for each next one).
constexpr int TRANSACTION_TRIES = 5;
constexpr int FIRST_RETRY_WAIT_MS = 20;

// The wait before a connection is tried again after a failed try: doubled after each
// failure up to the longest, and none for the first try after a connection was lost.
constexpr std::chrono::milliseconds FIRST_RECONNECT_WAIT{100};
constexpr std::chrono::milliseconds LONGEST_RECONNECT_WAIT{5000};

// Parameters one statement may bind at most (the protocol counts them in 16 bits).
constexpr std::size_t MOST_PARAMETERS = 65535;

using Clock = std::chrono::steady_clock;

// libpq's notices (NOTICE, WARNING) would go to standard error over the form.
void ignoreNotice(void* /*unused*/, const char* /*message*/) {}

// A libpq result, cleared at the end of its scope.
struct Result {
    PGresult* result = nullptr;
    explicit Result(PGresult* made) : result(made) {}
    ~Result() { lib().clear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

}  // namespace

// An open table: the address (password and all: only libpq is given it), the passwords no
// message may show, the connection while there is one, and the INSERT's head.
struct PostgresTable {
    std::string address;
    std::vector<std::string> secrets;
    std::string table;
    std::vector<PostgresColumn> columns;
    StoreAccess access = StoreAccess::Write;
    bool tokens = false;  // written with submission tokens: the submission_token column kept
    PGconn* connection = nullptr;
    std::string insertHead;  // INSERT INTO "FORM" ("Number", "Name") VALUES
    std::string selectAll;   // SELECT "id", "Number", "Name" FROM "FORM" ORDER BY "id"
    std::string returning;   // ON CONFLICT ... RETURNING "id", "submission_token": the INSERT's end
    std::string tokenLookup;  // SELECT "id", "submission_token" FROM "FORM" WHERE ... IN (
    // For finding, changing and deleting, of a table with an id: its names as SQL reads them.
    std::string quotedTable;                   // "FORM"
    std::string changesTable;                  // "FORM_changes"
    std::string identity;                      // "id"; empty: the table has none
    std::vector<std::string> criteriaColumns;  // "Name", "count"::text: as criteria compare them
    std::vector<std::string> quotedColumns;    // "Name", "count"
    std::string selectColumns;                 // "id", "Name", "count"
    bool criteriaFunctions = false;            // made in this session
    std::string lastFailure;
    Clock::time_point nextConnect{};
    std::chrono::milliseconds reconnectWait{0};
    std::mt19937 random{std::random_device{}()};
};

namespace {

// The first line of a message of libpq, without its "ERROR:  " and with no password in it.
std::string reasonOf(const PostgresTable& table, std::string_view message) {
    std::string_view line = message.substr(0, message.find('\n'));
    for (const std::string_view level : {"ERROR:  ", "FATAL:  "}) {
        if (line.starts_with(level)) line.remove_prefix(level.size());
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) line = "the connection to the database failed";
    return withoutSecrets(line, table.secrets);
}

std::string connectionReason(const PostgresTable& table) {
    return reasonOf(table, lib().errorMessage(table.connection));
}

// Why a statement failed: the server's primary message, else libpq's.
std::string resultReason(const PostgresTable& table, const PGresult* result) {
    const char* const primary =
        result == nullptr ? nullptr : lib().resultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary != nullptr) return withoutSecrets(primary, table.secrets);
    return connectionReason(table);
}

// Whether the server asks for the transaction to be tried again.
bool worthRetrying(const PGresult* result) {
    const char* const state =
        result == nullptr ? nullptr : lib().resultErrorField(result, PG_DIAG_SQLSTATE);
    if (state == nullptr) return false;
    const std::string_view code(state);
    return code == "40001" || code == "40P01";
}

// A name as SQL reads it, quoted by libpq.
std::string identifier(const PostgresTable& table, std::string_view name) {
    char* const quoted = lib().escapeIdentifier(table.connection, name.data(), name.size());
    if (quoted == nullptr) return "\"\"";
    std::string text(quoted);
    lib().freemem(quoted);
    return text;
}

// What one statement did: failed (why, and whether the server asks for a retry) or not.
struct Outcome {
    Failure failure;
    bool retry = false;
};

// Runs one statement with its values bound, as text; rows, when given, takes the result of a
// query.
Outcome runStatement(PostgresTable& table, const std::string& sql,
                     const std::vector<const char*>& values = {},
                     const std::vector<int>& lengths = {},
                     const std::function<void(const PGresult*)>& rows = {}) {
    const Result result(lib().execParams(table.connection, sql.c_str(),
                                         static_cast<int>(values.size()), nullptr, values.data(),
                                         lengths.empty() ? nullptr : lengths.data(), nullptr, 0));
    const ExecStatusType status =
        result.result == nullptr ? PGRES_FATAL_ERROR : lib().resultStatus(result.result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (rows) rows(result.result);
        return {};
    }
    return {resultReason(table, result.result), worthRetrying(result.result)};
}

// Ends a failed transaction, if one is still open, so that none of it stays.
void rollBack(PostgresTable& table) {
    const PGTransactionStatusType state = lib().transactionStatus(table.connection);
    if (state == PQTRANS_INTRANS || state == PQTRANS_INERROR) {
        lib().clear(lib().exec(table.connection, "ROLLBACK"));
    }
}

// Runs work again while the server asks for it (a few times, after a short random wait that
// grows with each try); the failure of its last try.
Failure withRetries(PostgresTable& table, const std::function<Outcome()>& work) {
    for (int attempt = 1;; ++attempt) {
        const Outcome outcome = work();
        if (!outcome.failure) return std::nullopt;
        if (!outcome.retry || attempt == TRANSACTION_TRIES) return outcome.failure;
        std::uniform_int_distribution<int> wait(1, FIRST_RETRY_WAIT_MS << (attempt - 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(table.random)));
    }
}

// The statements of work in one transaction, from BEGIN to COMMIT, rolled back if one fails.
Outcome inTransaction(PostgresTable& table, const std::function<Outcome()>& work) {
    Outcome outcome = runStatement(table, "BEGIN");
    if (!outcome.failure) outcome = work();
    if (!outcome.failure) outcome = runStatement(table, "COMMIT");
    if (outcome.failure) rollBack(table);
    return outcome;
}

// The columns of the table in the schema it is made in, in table order (none when it is
// missing).
Outcome readColumns(PostgresTable& table, std::vector<std::string>& names) {
    names.clear();
    const std::string sql =
        "SELECT a.attname FROM pg_catalog.pg_attribute a"
        " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
        " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = current_schema() AND c.relname = $1"
        " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
    return runStatement(table, sql, {table.table.c_str()}, {}, [&names](const PGresult* result) {
        for (int row = 0; row < lib().ntuples(result); ++row) {
            names.emplace_back(lib().getvalue(result, row, 0),
                               static_cast<std::size_t>(lib().getlength(result, row, 0)));
        }
    });
}

// The CREATE TABLE of the form's columns.
std::string createStatement(const PostgresTable& table) {
    std::string create = "CREATE TABLE IF NOT EXISTS " + identifier(table, table.table) + " (" +
                         identifier(table, ID_COLUMN) +
                         " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, " +
                         identifier(table, ENTERED_COLUMN) + " timestamptz NOT NULL DEFAULT now()";
    for (const PostgresColumn& column : table.columns) {
        create += ", " + identifier(table, column.name) + " " + column.type;
    }
    if (table.tokens) create += ", " + identifier(table, SUBMISSION_TOKEN_NAME) + " text UNIQUE";
    return create + ")";
}

// Whether the table has a column of that name, blind to ASCII case.
bool hasColumn(const std::vector<std::string>& existing, std::string_view name) {
    return std::any_of(existing.begin(), existing.end(), [name](const std::string& column) {
        return columnKey(column) == columnKey(name);
    });
}

// The table's own name for each label (its case may differ), and the INSERT and SELECT made
// of them.
void prepareStatements(PostgresTable& table, const std::vector<std::string>& existing) {
    std::string names;
    for (const PostgresColumn& column : table.columns) {
        const auto same = std::find_if(existing.begin(), existing.end(), [&](const auto& name) {
            return columnKey(name) == columnKey(column.name);
        });
        names += (names.empty() ? "" : ", ") +
                 identifier(table, same != existing.end() ? *same : column.name);
    }
    const std::string name = identifier(table, table.table);
    const std::string token = identifier(table, SUBMISSION_TOKEN_NAME);
    table.insertHead = "INSERT INTO " + name + " (" + names +
                       (table.tokens ? ", " + token : std::string()) + ") VALUES ";
    const std::string id = identifier(table, ID_COLUMN);
    table.selectAll = "SELECT " + id + ", " + names + " FROM " + name + " ORDER BY " + id;
    const bool hasId = hasColumn(existing, ID_COLUMN);
    // A record whose token the table holds is not inserted again; its row is looked up.
    table.returning = table.tokens ? " ON CONFLICT (" + token + ") DO NOTHING RETURNING " +
                                         (hasId ? id : std::string("0")) + ", " + token
                                   : " RETURNING " + (hasId ? id : std::string("0")) + ", ''";
    table.tokenLookup = "SELECT " + (hasId ? id : std::string("0")) + ", " + token + " FROM " +
                        name + " WHERE " + token + " IN (";
    table.quotedTable = name;
    table.changesTable = identifier(table, changesTableOf(table.table));
    table.identity = hasId ? id : "";
    table.selectColumns = id + ", " + names;
    table.quotedColumns.clear();
    table.criteriaColumns.clear();
    for (const PostgresColumn& column : table.columns) {
        const auto same = std::find_if(existing.begin(), existing.end(), [&](const auto& name) {
            return columnKey(name) == columnKey(column.name);
        });
        const std::string quoted = identifier(table, same != existing.end() ? *same : column.name);
        table.quotedColumns.push_back(quoted);
        // Typed values are compared as the text they read back as.
        table.criteriaColumns.push_back(column.type == "text" ? quoted : quoted + "::text");
    }
}

// The longest name PostgreSQL keeps whole, in bytes; it cuts longer ones short, which would
// make two labels one column or hide a table from its check.
constexpr std::size_t LONGEST_NAME = 63;

// Whether <table>_changes is a name PostgreSQL keeps whole (else cut short it could name the
// table itself): a table of a longer name keeps no changes, and is not changed.
bool changesFit(const PostgresTable& table) {
    return changesTableOf(table.table).size() <= LONGEST_NAME;
}

// The columns of <table>_changes: the record's id, when, "change" or "delete", and the values
// it replaced as a JSON object of column and value.
constexpr const char* CHANGES_COLUMNS =
    " (id bigint NOT NULL, time timestamptz NOT NULL DEFAULT now(), kind text NOT NULL,"
    " old_values text NOT NULL)";

// Makes the table when it is missing and checks its columns, in a transaction that holds an
// advisory lock on the table's name: concurrent CREATE TABLE IF NOT EXISTS of one name may
// otherwise fail on the catalogue's unique index.
Failure prepareTable(PostgresTable& table) {
    std::vector<std::string> labels;
    for (const PostgresColumn& column : table.columns) labels.push_back(column.name);
    std::vector<std::string> existing;
    const auto check = [&]() -> Outcome {
        if (table.access == StoreAccess::Write) {
            const Outcome locked = runStatement(
                table,
                "SELECT pg_advisory_xact_lock(('x' || left(md5(current_schema() || '.' || $1),"
                " 16))::bit(64)::bigint)",
                {table.table.c_str()});
            if (locked.failure) return locked;
        }
        Outcome outcome = readColumns(table, existing);
        if (!outcome.failure && existing.empty() && table.access == StoreAccess::Write) {
            outcome = runStatement(table, createStatement(table));
            if (!outcome.failure) outcome = readColumns(table, existing);
        }
        if (!outcome.failure && table.access == StoreAccess::Write && changesFit(table)) {
            outcome = runStatement(table, "CREATE TABLE IF NOT EXISTS " +
                                              identifier(table, changesTableOf(table.table)) +
                                              CHANGES_COLUMNS);
        }
        if (outcome.failure) return outcome;
        if (Failure mismatch = columnMismatch(table.table, existing, labels, KEPT_COLUMNS)) {
            return {mismatch, false};
        }
        // A table an earlier version made is given the column of the submission tokens.
        if (table.tokens && !hasColumn(existing, SUBMISSION_TOKEN_NAME)) {
            outcome =
                runStatement(table, "ALTER TABLE " + identifier(table, table.table) +
                                        " ADD COLUMN IF NOT EXISTS " +
                                        identifier(table, SUBMISSION_TOKEN_NAME) + " text UNIQUE");
            if (!outcome.failure) outcome = readColumns(table, existing);
        }
        return outcome;
    };
    if (Failure failure = withRetries(table, [&] { return inTransaction(table, check); })) {
        return failure;
    }
    prepareStatements(table, existing);
    return std::nullopt;
}

// How long a connection is waited for, in seconds, unless the address or PGCONNECT_TIMEOUT
// says otherwise: a database that cannot be reached must not hold the form for minutes.
constexpr const char* CONNECT_TIMEOUT_S = "10";

// A connection to the address, or why not.
Failure connect(PostgresTable& table) {
    if (table.connection != nullptr) lib().finish(table.connection);
    table.connection = lib().connectdb(table.address.c_str());
    if (table.connection == nullptr) return std::string("out of memory");
    if (lib().status(table.connection) != CONNECTION_OK) return connectionReason(table);
    lib().setNoticeProcessor(table.connection, ignoreNotice, nullptr);
    table.criteriaFunctions = false;
    if (lib().setClientEncoding(table.connection, "UTF8") != 0) return connectionReason(table);
    // Dates read back as the checker writes them: YYYY-MM-DD.
    const Result iso{lib().exec(table.connection, "SET DateStyle = ISO")};
    if (lib().resultStatus(iso.result) != PGRES_COMMAND_OK) return connectionReason(table);
    return std::nullopt;
}

void disconnect(PostgresTable& table) {
    if (table.connection != nullptr) lib().finish(table.connection);
    table.connection = nullptr;
}

// How many reads of what an idle connection was sent tell whether it is still there.
constexpr int IDLE_READS = 8;

// Whether the connection is still there, as far as can be told without sending anything: an
// idle connection is sent nothing but a server's last words (why it ends the connection)
// before the end of the connection, which a read then meets.
bool stillConnected(PostgresTable& table) {
    if (table.connection == nullptr || lib().status(table.connection) != CONNECTION_OK) {
        return false;
    }
    pollfd watch{lib().socket(table.connection), POLLIN, 0};
    for (int read = 0; read < IDLE_READS && ::poll(&watch, 1, 0) == 1; ++read) {
        if (lib().consumeInput(table.connection) == 0 ||
            lib().status(table.connection) != CONNECTION_OK) {
            return false;
        }
    }
    return true;
}

// libpq's reason for a failed connection as the failed-write box can show it: "cannot
// connect: Connection refused" for "connection to server at \"db\", port 5432 failed:
// Connection refused".
std::string shortConnectionReason(std::string_view reason) {
    constexpr std::string_view FAILED = " failed: ";
    const std::size_t at = reason.rfind(FAILED);
    if (at == std::string_view::npos) return std::string(reason);
    std::string_view rest = reason.substr(at + FAILED.size());
    if (rest.starts_with("FATAL:  ")) rest.remove_prefix(8);
    return "cannot connect: " + std::string(rest);
}

// A working connection, made again when it was lost; while the last try failed and its wait
// has not passed, the reason it failed.
Failure ensureConnected(PostgresTable& table) {
    if (stillConnected(table)) return std::nullopt;
    if (table.connection != nullptr && table.lastFailure.empty()) {
        table.lastFailure = connectionReason(table);
    }
    disconnect(table);
    const Clock::time_point now = Clock::now();
    if (now < table.nextConnect) return table.lastFailure;
    Failure failure = connect(table);
    if (failure) failure = shortConnectionReason(*failure);
    if (!failure) failure = prepareTable(table);
    if (!failure) {
        table.lastFailure.clear();
        table.reconnectWait = std::chrono::milliseconds(0);
        return std::nullopt;
    }
    disconnect(table);
    table.reconnectWait =
        std::clamp(table.reconnectWait * 2, FIRST_RECONNECT_WAIT, LONGEST_RECONNECT_WAIT);
    table.nextConnect = now + table.reconnectWait;
    table.lastFailure = *failure;
    return failure;
}

// A row an INSERT or a look-up gave back: its id (0 in a table without one) and its
// submission token (empty: none).
struct TokenRow {
    std::int64_t id = 0;
    std::string token;
};

void addTokenRows(const PGresult* rows, std::vector<TokenRow>& into) {
    for (int row = 0; row < lib().ntuples(rows); ++row) {
        into.push_back({std::strtoll(lib().getvalue(rows, row, 0), nullptr, 10),
                        std::string(lib().getvalue(rows, row, 1),
                                    static_cast<std::size_t>(lib().getlength(rows, row, 1)))});
    }
}

// The INSERT of records (all of one statement), their values bound as $1, $2 ... and each
// one's token after them; a record whose token the table holds is not inserted. The rows
// inserted are added to inserted, in the records' order.
Outcome insertSome(PostgresTable& table, std::span<const Record* const> records,
                   std::vector<TokenRow>& inserted) {
    std::string sql = table.insertHead;
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (std::size_t r = 0; r < records.size(); ++r) {
        sql += r == 0 ? "(" : ", (";
        const Record& record = *records[r];
        for (std::size_t i = 0; i < record.values.size(); ++i) {
            const std::string& value = record.values[i];
            const bool null = value.empty() && table.columns[i].nullWhenEmpty;
            values.push_back(null ? nullptr : value.c_str());
            lengths.push_back(static_cast<int>(value.size()));
            sql += (i == 0 ? "$" : ", $") + std::to_string(values.size());
        }
        if (table.tokens) {
            values.push_back(record.token.empty() ? nullptr : record.token.c_str());
            lengths.push_back(static_cast<int>(record.token.size()));
            sql += ", $" + std::to_string(values.size());
        }
        sql += ")";
    }
    sql += table.returning;
    return runStatement(table, sql, values, lengths,
                        [&inserted](const PGresult* rows) { addTokenRows(rows, inserted); });
}

// The rows that hold these tokens, as committed when the look-up begins (or as the
// transaction under way sees them).
Outcome rowsHolding(PostgresTable& table, std::span<const std::string> tokens,
                    std::vector<TokenRow>& found) {
    for (std::size_t start = 0; start < tokens.size(); start += MOST_PARAMETERS) {
        const std::size_t count = std::min(MOST_PARAMETERS, tokens.size() - start);
        std::string sql = table.tokenLookup;
        std::vector<const char*> values;
        for (std::size_t i = 0; i < count; ++i) {
            values.push_back(tokens[start + i].c_str());
            sql += (i == 0 ? "$" : ", $") + std::to_string(i + 1);
        }
        Outcome outcome =
            runStatement(table, sql + ")", values, {},
                         [&found](const PGresult* rows) { addTokenRows(rows, found); });
        if (outcome.failure) return outcome;
    }
    return {};
}

// A batch as it is inserted: the first record of each submission token and every record
// without one, and for each record of the batch the place among them of the one it is.
struct InsertedBatch {
    std::vector<const Record*> rows;
    std::vector<std::size_t> placeOf;
    bool tokens = false;
};

InsertedBatch insertedBatch(std::span<const Record> records, bool tokens) {
    InsertedBatch batch;
    std::map<std::string_view, std::size_t> first;
    for (const Record& record : records) {
        if (tokens && !record.token.empty()) {
            batch.tokens = true;
            const auto [found, added] = first.emplace(record.token, batch.rows.size());
            if (!added) {
                batch.placeOf.push_back(found->second);
                continue;
            }
        }
        batch.placeOf.push_back(batch.rows.size());
        batch.rows.push_back(&record);
    }
    return batch;
}

// Inserts the batch's rows, perStatement to a statement, and tells the id of each: the row
// inserted, or, for a token the table held already, the row that holds it (0 when it is no
// longer there). fresh counts the rows inserted.
Outcome insertBatch(PostgresTable& table, const InsertedBatch& batch, std::size_t perStatement,
                    std::vector<std::int64_t>& ids, std::size_t& fresh) {
    std::vector<TokenRow> inserted;
    const std::span<const Record* const> rows(batch.rows);
    for (std::size_t start = 0; start < rows.size(); start += perStatement) {
        const std::size_t count = std::min(perStatement, rows.size() - start);
        Outcome outcome = insertSome(table, rows.subspan(start, count), inserted);
        if (outcome.failure) return outcome;
    }
    fresh = inserted.size();
    std::map<std::string, std::int64_t> idOfToken;
    std::vector<std::int64_t> untokened;  // the ids of rows without a token, in order
    for (const TokenRow& row : inserted) {
        if (row.token.empty()) {
            untokened.push_back(row.id);
        } else {
            idOfToken[row.token] = row.id;
        }
    }
    std::vector<std::string> held;
    for (const Record* row : rows) {
        if (batch.tokens && !row->token.empty() && !idOfToken.contains(row->token)) {
            held.push_back(row->token);
        }
    }
    std::vector<TokenRow> found;
    if (Outcome outcome = rowsHolding(table, held, found); outcome.failure) return outcome;
    for (const TokenRow& row : found) idOfToken[row.token] = row.id;
    ids.clear();
    std::size_t next = 0;
    for (const Record* row : rows) {
        if (!batch.tokens || row->token.empty()) {
            ids.push_back(next < untokened.size() ? untokened[next++] : 0);
        } else {
            const auto id = idOfToken.find(row->token);
            ids.push_back(id == idOfToken.end() ? 0 : id->second);
        }
    }
    return {};
}

// A table name or label too long for PostgreSQL to keep.
Failure tooLongName(const std::string& table, const std::vector<std::string>& labels) {
    if (table.size() > LONGEST_NAME) {
        return "the table name " + quotedName(table) + " is longer than the " +
               std::to_string(LONGEST_NAME) + " bytes PostgreSQL keeps of a name";
    }
    for (const std::string& label : labels) {
        if (label.size() > LONGEST_NAME) {
            return "the label " + quotedName(label) + " is longer than the " +
                   std::to_string(LONGEST_NAME) + " bytes PostgreSQL keeps of a column's name";
        }
    }
    return std::nullopt;
}

}  // namespace

Failure openPostgresTable(const std::string& address, const std::string& table,
                          const std::vector<PostgresColumn>& columns, StoreAccess access,
                          std::shared_ptr<PostgresTable>& opened, bool tokens) {
    if (libpq() == nullptr) return std::string(NO_LIBPQ);
    if (columns.empty()) return "the form has no field to make a column of";
    std::vector<std::string> labels;
    for (const PostgresColumn& column : columns) labels.push_back(column.name);
    if (Failure failure = keptColumnClash(labels, KEPT_COLUMNS)) return failure;
    if (Failure failure = labelClash(labels)) return failure;
    if (Failure failure = tooLongName(table, labels)) return failure;
    // Here, before any thread of the program may read the environment.
    ::setenv("PGCONNECT_TIMEOUT", CONNECT_TIMEOUT_S, 0);
    auto made = std::make_shared<PostgresTable>();
    made->address = address;
    made->secrets = passwordsInAddress(address);
    made->table = table;
    made->columns = columns;
    made->access = access;
    made->tokens = tokens && access == StoreAccess::Write;
    Failure failure = connect(*made);
    if (!failure) failure = prepareTable(*made);
    if (failure) {
        closePostgresTable(*made);
        return failure;
    }
    opened = std::move(made);
    return std::nullopt;
}

Failure insertPostgresRecords(PostgresTable& table, std::span<const Record> records,
                              std::vector<RecordId>* ids, std::size_t* repeated) {
    for (const Record& record : records) {
        if (record.values.size() != table.columns.size()) {
            return "a record of " + std::to_string(record.values.size()) + " values for " +
                   std::to_string(table.columns.size()) + " columns";
        }
    }
    if (records.empty()) return std::nullopt;
    if (table.access != StoreAccess::Write) return "the database is open for reading only";
    if (Failure failure = ensureConnected(table)) return failure;
    // A record binds its values and its token.
    const std::size_t perStatement =
        std::max<std::size_t>(1, MOST_PARAMETERS / (table.columns.size() + 1));
    const InsertedBatch batch = insertedBatch(records, table.tokens);
    std::vector<std::int64_t> made;
    std::size_t fresh = 0;
    const Failure failure = withRetries(table, [&]() -> Outcome {
        const auto insert = [&] { return insertBatch(table, batch, perStatement, made, fresh); };
        // One statement is a transaction of its own, committed when it returns. A token it
        // did not insert is held by a row committed before it (one still being inserted is
        // waited for), which the look-up after it reads as a transaction around both would:
        // at read committed, each statement sees what was committed before it began.
        if (batch.rows.size() <= perStatement) return insert();
        return inTransaction(table, insert);
    });
    if (!failure) {
        if (repeated != nullptr) *repeated = records.size() - fresh;
        if (ids != nullptr) {
            // A table without an id column gives none: each record's identity is then 0.
            ids->clear();
            for (const std::size_t place : batch.placeOf) ids->push_back({made[place]});
        }
    }
    if (failure && lib().status(table.connection) != CONNECTION_OK) {
        // Lost while it was written: the next write makes a new connection at once.
        table.lastFailure = *failure;
        table.nextConnect = {};
        disconnect(table);
    }
    return failure;
}

Failure readPostgresRecords(PostgresTable& table, const RecordVisitor& visit) {
    if (Failure failure = ensureConnected(table)) return failure;
    const Outcome outcome = runStatement(table, table.selectAll, {}, {}, [&](const PGresult* rows) {
        for (int row = 0; row < lib().ntuples(rows); ++row) {
            Record record;
            const RecordId id{std::strtoll(lib().getvalue(rows, row, 0), nullptr, 10)};
            for (int column = 1; column < lib().nfields(rows); ++column) {
                record.values.emplace_back(
                    lib().getvalue(rows, row, column),
                    static_cast<std::size_t>(lib().getlength(rows, row, column)));
            }
            if (!visit(id, record)) return;
        }
    });
    return outcome.failure;
}

namespace {

// The functions the criteria's SQL calls, made for the session (pg_temp): the case fold of a
// text, and the number a numeric field's text holds. The fold is the Unicode full upper then
// lower case of ICU's root locale on the text in NFC, with the final sigma as sigma: libutf8proc's
// fold for all but a few letters (Cherokee, some ligatures); the part sought is folded by
// libutf8proc.
constexpr std::string_view CRITERIA_FUNCTIONS =
    "CREATE OR REPLACE FUNCTION pg_temp.scrkit_fold(t text) RETURNS text LANGUAGE sql IMMUTABLE"
    " AS $$ SELECT replace(lower(upper(normalize(t, NFC) COLLATE \"und-x-icu\")"
    " COLLATE \"und-x-icu\"), U&'\\03C2', U&'\\03C3') $$;"
    " CREATE OR REPLACE FUNCTION pg_temp.scrkit_number(t text) RETURNS double precision"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN t ~ '^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)$'"
    " THEN t::double precision END $$";

Outcome ensureCriteriaFunctions(PostgresTable& table) {
    if (table.criteriaFunctions) return {};
    const Result made{lib().exec(table.connection, std::string(CRITERIA_FUNCTIONS).c_str())};
    if (lib().resultStatus(made.result) != PGRES_COMMAND_OK) {
        return {resultReason(table, made.result), false};
    }
    table.criteriaFunctions = true;
    return {};
}

// Values bound to a statement, kept alive while it runs; nothing for NULL.
struct Bound {
    std::vector<std::string> texts;
    std::vector<bool> nulls;
    void add(std::string text, bool null = false) {
        texts.push_back(std::move(text));
        nulls.push_back(null);
    }
    std::string next() const { return "$" + std::to_string(texts.size() + 1); }
    std::vector<const char*> values() const {
        std::vector<const char*> pointers;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            pointers.push_back(nulls[i] ? nullptr : texts[i].c_str());
        }
        return pointers;
    }
    std::vector<int> lengths() const {
        std::vector<int> sizes;
        for (const std::string& text : texts) sizes.push_back(static_cast<int>(text.size()));
        return sizes;
    }
};

// The condition of the query as PostgreSQL takes it, its values added to bound: each "?"
// outside quotes becomes the next $n (a number cast to double precision), each function of
// the criteria the session's own.
std::string postgresCondition(const PostgresTable& table, const RecordQuery& query, Bound& bound) {
    const SqlCondition condition = sqlCondition(query, table.criteriaColumns, table.identity);
    if (condition.parameters.empty() && condition.sql == "1") return "true";
    std::string sql;
    std::size_t parameter = 0;
    const std::string_view text = condition.sql;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = text.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
            sql += text.substr(i, stop - i);
            i = stop - 1;
        } else if (c == '?' && parameter < condition.parameters.size()) {
            const SqlValue& value = condition.parameters[parameter++];
            if (value.number) {
                char number[32];
                std::snprintf(number, sizeof number, "%.17g", *value.number);
                sql += bound.next() + "::double precision";
                bound.add(number);
            } else {
                sql += bound.next();
                bound.add(value.text);
            }
        } else if (text.substr(i).starts_with(SQL_FOLD_FUNCTION) ||
                   text.substr(i).starts_with(SQL_NUMBER_FUNCTION)) {
            sql += "pg_temp.";
            sql += c;
        } else {
            sql += c;
        }
    }
    return sql;
}

Record recordOfRow(const PGresult* rows, int row) {
    Record record;
    for (int column = 1; column < lib().nfields(rows); ++column) {
        record.values.emplace_back(lib().getvalue(rows, row, column),
                                   static_cast<std::size_t>(lib().getlength(rows, row, column)));
    }
    return record;
}

Failure findPostgresRecords(PostgresTable& table, const RecordQuery& query, const RecordPage& page,
                            const RecordVisitor& visit) {
    using From = RecordPage::From;
    if (Failure failure = ensureConnected(table)) return failure;
    if (Outcome made = ensureCriteriaFunctions(table); made.failure) return made.failure;
    Bound bound;
    std::string sql = "SELECT " + table.selectColumns + " FROM " + table.quotedTable + " WHERE (" +
                      postgresCondition(table, query, bound) + ")";
    if (page.from == From::After || page.from == From::Before) {
        sql += " AND " + table.identity + (page.from == From::After ? " > " : " < ") + bound.next();
        bound.add(std::to_string(page.id.number));
    }
    const bool backwards = page.from == From::Last || page.from == From::Before;
    sql += " ORDER BY " + table.identity + (backwards ? " DESC" : "") + " LIMIT " + bound.next();
    const bool all = page.limit > static_cast<std::size_t>(INT64_MAX);
    bound.add(all ? "" : std::to_string(page.limit), all);
    return runStatement(
               table, sql, bound.values(), bound.lengths(),
               [&](const PGresult* rows) {
                   for (int row = 0; row < lib().ntuples(rows); ++row) {
                       const RecordId id{std::strtoll(lib().getvalue(rows, row, 0), nullptr, 10)};
                       if (!visit(id, recordOfRow(rows, row))) return;
                   }
               })
        .failure;
}

Failure countPostgresRecords(PostgresTable& table, const RecordQuery& query, std::int64_t& found) {
    if (Failure failure = ensureConnected(table)) return failure;
    if (Outcome made = ensureCriteriaFunctions(table); made.failure) return made.failure;
    Bound bound;
    const std::string sql = "SELECT count(*) FROM " + table.quotedTable + " WHERE " +
                            postgresCondition(table, query, bound);
    return runStatement(table, sql, bound.values(), bound.lengths(),
                        [&](const PGresult* rows) {
                            found = std::strtoll(lib().getvalue(rows, 0, 0), nullptr, 10);
                        })
        .failure;
}

// The condition that the row of identity $1 still holds the values shown, bound from $2 on:
// NULL-safe, and an empty value shown is also a NULL stored.
std::string stillAsShown(const PostgresTable& table) {
    std::string sql = table.identity + " = $1";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const std::string place = "$" + std::to_string(i + 2);
        const std::string& column = table.criteriaColumns[i];
        sql += " AND (" + column + " IS NOT DISTINCT FROM " + place + " OR (" +
               table.quotedColumns[i] + " IS NULL AND " + place + " = ''))";
    }
    return sql;
}

std::string oldValuesJson(const PostgresTable& table, const Record& shown) {
    std::string json = "{";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        json += (i == 0 ? "" : ",") + jsonString(table.columns[i].name) + ":" +
                jsonString(shown.values[i]);
    }
    return json + "}";
}

// Runs the UPDATE or DELETE (the identity $1, the values shown from $2, the new values after
// them) in one transaction with the row of its change; nothing written when the row no longer
// holds what was shown, which is then read as it is now.
ChangeResult applyPostgresChange(PostgresTable& table, const std::string& sql, RecordId id,
                                 std::string_view kind, const Record& shown,
                                 const Record* changed) {
    const std::size_t fields = table.columns.size();
    if (shown.values.size() != fields || (changed != nullptr && changed->values.size() != fields)) {
        return changeNotWritten("a record of another number of values than the table's " +
                                std::to_string(fields) + " columns");
    }
    if (table.access != StoreAccess::Write) {
        return changeNotWritten("the database is open for reading only");
    }
    if (!changesFit(table)) {
        return changeNotWritten("the table name is too long for the name of its log of changes, " +
                                quotedName(changesTableOf(table.table)));
    }
    if (Failure failure = ensureConnected(table)) return changeNotWritten(*failure);
    Bound bound;
    bound.add(std::to_string(id.number));
    for (const std::string& value : shown.values) bound.add(value);
    if (changed != nullptr) {
        for (std::size_t i = 0; i < fields; ++i) {
            const std::string& value = changed->values[i];
            bound.add(value, value.empty() && table.columns[i].nullWhenEmpty);
        }
    }
    ChangeResult result;
    const Failure failure = withRetries(table, [&]() -> Outcome {
        result = {};
        return inTransaction(table, [&]() -> Outcome {
            int rows = 0;
            Outcome outcome = runStatement(
                table, sql + " RETURNING " + table.identity, bound.values(), bound.lengths(),
                [&](const PGresult* made) { rows = lib().ntuples(made); });
            if (outcome.failure) return outcome;
            const std::string number = std::to_string(id.number);
            if (rows == 0) {
                result.changedMeanwhile = true;
                outcome = runStatement(table,
                                       "SELECT " + table.selectColumns + " FROM " +
                                           table.quotedTable + " WHERE " + table.identity + " = $1",
                                       {number.c_str()}, {}, [&](const PGresult* now) {
                                           if (lib().ntuples(now) > 0)
                                               result.now = recordOfRow(now, 0);
                                       });
                if (outcome.failure) return outcome;
                // Nothing to commit: ended as a failure, so that the transaction rolls back.
                return {std::string(result.now ? CHANGED_MEANWHILE : DELETED_MEANWHILE), false};
            }
            const std::string what(kind);
            const std::string old = oldValuesJson(table, shown);
            return runStatement(
                table,
                "INSERT INTO " + table.changesTable + " (id, kind, old_values) VALUES ($1, $2, $3)",
                {number.c_str(), what.c_str(), old.c_str()});
        });
    });
    if (failure) {
        if (!result.changedMeanwhile) return changeNotWritten(*failure);
        result.failure = failure;
    }
    return result;
}

ChangeResult changePostgresRecord(PostgresTable& table, RecordId id, const Record& shown,
                                  const Record& changed) {
    const std::size_t fields = table.columns.size();
    std::string sql = "UPDATE " + table.quotedTable + " SET ";
    for (std::size_t i = 0; i < fields; ++i) {
        sql +=
            (i == 0 ? "" : ", ") + table.quotedColumns[i] + " = $" + std::to_string(fields + i + 2);
    }
    sql += " WHERE " + stillAsShown(table);
    return applyPostgresChange(table, sql, id, "change", shown, &changed);
}

ChangeResult deletePostgresRecord(PostgresTable& table, RecordId id, const Record& shown) {
    return applyPostgresChange(table,
                               "DELETE FROM " + table.quotedTable + " WHERE " + stillAsShown(table),
                               id, "delete", shown, nullptr);
}

}  // namespace

void closePostgresTable(PostgresTable& table) {
    disconnect(table);
}

Failure readPostgresChanges(PostgresTable& table, const ChangeVisitor& visit) {
    if (!changesFit(table)) return std::nullopt;  // a table of a longer name keeps none
    if (Failure failure = ensureConnected(table)) return failure;
    bool there = false;
    Outcome outcome = runStatement(table, "SELECT to_regclass($1) IS NOT NULL",
                                   {table.changesTable.c_str()}, {}, [&there](const PGresult* row) {
                                       there = std::string_view(lib().getvalue(row, 0, 0)) == "t";
                                   });
    if (outcome.failure || !there) return outcome.failure;
    // Oldest first, the time as SQLite's log writes it: UTC to the millisecond.
    outcome = runStatement(
        table,
        "SELECT id, to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), kind,"
        " old_values FROM " +
            table.changesTable + " ORDER BY time, id",
        {}, {}, [&visit](const PGresult* rows) {
            const auto text = [rows](int row, int column) {
                return std::string(lib().getvalue(rows, row, column),
                                   static_cast<std::size_t>(lib().getlength(rows, row, column)));
            };
            for (int row = 0; row < lib().ntuples(rows); ++row) {
                const RecordChange change{std::strtoll(lib().getvalue(rows, row, 0), nullptr, 10),
                                          text(row, 1), text(row, 2), text(row, 3)};
                if (!visit(change)) return;
            }
        });
    return outcome.failure;
}

namespace {

// Gives the store its find and count, and for writing its change and delete, over a table
// with an id column.
void addPostgresFinder(RecordStore& store, const std::shared_ptr<PostgresTable>& table,
                       StoreAccess access) {
    if (table->identity.empty()) return;
    store.find = [table](const RecordQuery& query, const RecordPage& page,
                         const RecordVisitor& visit) {
        return findPostgresRecords(*table, query, page, visit);
    };
    store.count = [table](const RecordQuery& query, std::int64_t& found) {
        return countPostgresRecords(*table, query, found);
    };
    if (access == StoreAccess::Write) {
        store.change = [table](RecordId id, const Record& shown, const Record& changed) {
            return changePostgresRecord(*table, id, shown, changed);
        };
        store.remove = [table](RecordId id, const Record& shown) {
            return deletePostgresRecord(*table, id, shown);
        };
    }
}

}  // namespace

#else

struct PostgresTable {};

namespace {
void addPostgresFinder(RecordStore&, const std::shared_ptr<PostgresTable>&, StoreAccess) {}
}  // namespace

Failure openPostgresTable(const std::string&, const std::string&,
                          const std::vector<PostgresColumn>&, StoreAccess,
                          std::shared_ptr<PostgresTable>&, bool) {
    return std::string(NO_LIBPQ);
}

Failure insertPostgresRecords(PostgresTable&, std::span<const Record>, std::vector<RecordId>*,
                              std::size_t*) {
    return std::string(NO_LIBPQ);
}

Failure readPostgresRecords(PostgresTable&, const RecordVisitor&) {
    return std::string(NO_LIBPQ);
}

Failure readPostgresChanges(PostgresTable&, const ChangeVisitor&) {
    return std::string(NO_LIBPQ);
}

void closePostgresTable(PostgresTable&) {}

#endif

Failure openPostgresStore(RecordStore& store, const StoreRequest& request) {
    std::shared_ptr<PostgresTable> table;
    if (Failure why =
            openPostgresTable(request.path, request.table, postgresColumns(request.form),
                              request.access, table, request.tokens == SubmissionTokens::Kept)) {
        return why;
    }
    if (request.access == StoreAccess::Write && request.form.typed) {
        // Each record checked by the one checker, its values normalised, one per column.
        auto typedForm = std::make_shared<forms::Form>(request.form);
        store.write = [table, typedForm](std::span<const Record> records,
                                         std::vector<RecordId>* ids, std::size_t* repeated) {
            std::vector<Record> checked;
            for (const Record& record : records) {
                CheckedRecord made = checkRecordColumns(*typedForm, record.values, today());
                if (!made.problems.empty()) return Failure(made.problems.front().message);
                checked.push_back({std::move(made.values), record.token});
            }
            return insertPostgresRecords(*table, checked, ids, repeated);
        };
    } else if (request.access == StoreAccess::Write) {
        store.write = [table](std::span<const Record> records, std::vector<RecordId>* ids,
                              std::size_t* repeated) {
            return insertPostgresRecords(*table, records, ids, repeated);
        };
    }
    store.read = [table](const RecordVisitor& visit) { return readPostgresRecords(*table, visit); };
    store.readChanges = [table](const ChangeVisitor& visit) {
        return readPostgresChanges(*table, visit);
    };
    addPostgresFinder(store, table, request.access);
    store.close = [table] { closePostgresTable(*table); };
    return std::nullopt;
}

}  // namespace kit
