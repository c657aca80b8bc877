/*
 * Turns the output options into one row of STORE_KINDS and sends every operation on an open store
 * to the closures that row's open set up. outputChoiceError, shownOutputPath and openRecordStore
 * all get the row from chosenStoreKind, so checks, messages and the open agree on the kind. After
 * the open, the functions here test whether the closure they need is set, fall back to reading all
 * records where that can do the work, and otherwise say what the store cannot do. The help and
 * usage texts are built from the same table.
 */
#include "kit/records/record_store.h"

#include <algorithm>
#include <vector>

#include "console/ascii.h"
#include "console/path_parts.h"
#include "kit/records/postgres_address.h"
#include "kit/records/postgres_records.h"
#include "kit/records/record_output.h"
#include "kit/records/record_paging.h"
#include "kit/records/sqlite_records.h"

namespace kit {

namespace {

// Extensions are listed without their dot and schemes without "://"; namesOfKind adds these for
// the texts shown.
constexpr std::string_view JSON_LINES_ENDS[] = {"jsonl"};
constexpr std::string_view CSV_ENDS[] = {"csv"};
constexpr std::string_view SQLITE_ENDS[] = {"db", "sqlite", "sqlite3"};
constexpr std::string_view POSTGRES_SCHEMES[] = {"postgresql", "postgres"};

// The stores. A new one is a row here and the open of its code.
constexpr RecordStoreKind STORE_KINDS[] = {
    {"jsonl", "JSON Lines", JSON_LINES_ENDS, {}, false, openJsonLinesStore},
    {"csv",
     "CSV (RFC 4180, a header line of labels when FILE is new or empty)",
     CSV_ENDS,
     {},
     false,
     openCsvStore},
    {"sqlite", "an SQLite database (a row a record)", SQLITE_ENDS, {}, true, openSqliteStore},
    {"postgresql",
     "a PostgreSQL database (a row a record; a libpq URI or \"host=... dbname=...\")",
     {},
     POSTGRES_SCHEMES,
     true,
     openPostgresStore,
     addressWithoutPassword},
};

// The scheme of a URI ("postgresql" of "postgresql://host/db"), or empty.
std::string_view uriScheme(std::string_view path) {
    const std::size_t colon = path.find("://");
    // A path that starts with "://" has no scheme before it.
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string_view scheme = path.substr(0, colon);
    for (const char c : scheme) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !other) return {};
    }
    return scheme;
}

// Compares the name exactly, case included, and gives null for a name no row has; callers must
// check unless the name is a row's own.
const RecordStoreKind* kindNamed(std::string_view name) {
    for (const RecordStoreKind& kind : STORE_KINDS) {
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

// The kind -o's name asks for: its URI scheme, else its extension, else the first row.
const RecordStoreKind& kindForPath(std::string_view path) {
    const std::string_view scheme = uriScheme(path);
    for (const RecordStoreKind& kind : STORE_KINDS) {
        for (const std::string_view taken : kind.uriSchemes) {
            if (!scheme.empty() && console::equalIgnoringAsciiCase(scheme, taken)) return kind;
        }
    }
    const std::string_view extension = console::extensionOf(path);
    for (const RecordStoreKind& kind : STORE_KINDS) {
        for (const std::string_view taken : kind.extensions) {
            if (console::equalIgnoringAsciiCase(extension, taken)) return kind;
        }
    }
    return STORE_KINDS[0];
}

// The names of a kind's -o: ".db, .sqlite, .sqlite3" and "postgresql://".
std::vector<std::string> namesOfKind(const RecordStoreKind& kind) {
    std::vector<std::string> names;
    for (const std::string_view extension : kind.extensions) {
        names.push_back("." + std::string(extension));
    }
    for (const std::string_view scheme : kind.uriSchemes)
        names.push_back(std::string(scheme) + "://");
    return names;
}

std::string joined(const std::vector<std::string>& words, std::string_view last) {
    // The views point into words, which must therefore stay unchanged until joinedWords has
    // returned.
    const std::vector<std::string_view> views(words.begin(), words.end());
    return joinedWords(views, last);
}

const std::vector<std::string_view>& kindNames() {
    // Made once, at the first call, and kept for the rest of the program, so the reference handed
    // out stays valid.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> made;
        for (const RecordStoreKind& kind : STORE_KINDS) made.push_back(kind.name);
        return made;
    }();
    return names;
}

// --format's help: "jsonl, csv, sqlite or postgresql: the format of the records: jsonl is
// JSON Lines, ...; by default FILE's name chooses it: .csv for csv, ..., else jsonl".
const std::string& formatHelp() {
    static const std::string help = [] {
        std::vector<std::string> kinds;
        for (const RecordStoreKind& kind : STORE_KINDS) {
            kinds.push_back(std::string(kind.name) + " is " + std::string(kind.about));
        }
        std::string text = joinedWords(kindNames(), " or ") +
                           ": the format of the records: " + joined(kinds, " and ") +
                           "; by default FILE's name chooses it: ";
        // Starts at the second row because the first is the fallback, named by the closing "else"
        // instead of by its extensions.
        for (std::size_t i = 1; i < std::size(STORE_KINDS); ++i) {
            text += joined(namesOfKind(STORE_KINDS[i]), " or ") + " for " +
                    std::string(STORE_KINDS[i].name) + ", ";
        }
        return text + "else " + std::string(STORE_KINDS[0].name);
    }();
    return help;
}

// "--table is for a database (.db, .sqlite, .sqlite3, --format=sqlite, postgresql://, ...)".
std::string tableMisplaced() {
    std::vector<std::string> names;
    for (const RecordStoreKind& kind : STORE_KINDS) {
        // Only stores of tables are listed, each by its extensions or schemes and then by its
        // --format value, since any of these makes --table valid.
        if (!kind.tables) continue;
        const std::vector<std::string> ofKind = namesOfKind(kind);
        names.insert(names.end(), ofKind.begin(), ofKind.end());
        names.push_back("--format=" + std::string(kind.name));
    }
    return "--table is for a database (" + joined(names, " or ") + ")";
}

// Why a store lacks an ability: "a jsonl store cannot read records back".
Failure cannot(const RecordStore& store, std::string_view what) {
    // A store that was never opened has no kind and is called closed. One that was opened and then
    // closed keeps its kind, so its messages still name it.
    const std::string name = store.kind != nullptr ? std::string(store.kind->name) : "closed";
    return "a " + name + " store cannot " + std::string(what);
}

}  // namespace

std::array<Option, 4> outputOptionRows(OutputChoice& choice) {
    return {
        withValue("-o", "FILE", choice.path,
                  "write the records to FILE, each on the disk before it counts as written; a "
                  "FILE that is not empty must hold this form's records in the same format, "
                  "and the form's own .SCR and .DEF are refused"),
        withValue("--format", "FORMAT", choice.format, formatHelp(), kindNames()),
        flag("--csv", choice.asCsv, "the same as --format=csv"),
        withValue("--table", "NAME", choice.table,
                  "the table of a database FILE, made when missing (default: FORM's name "
                  "without its directories)"),
    };
}

// The order of the checks decides which message is given when several apply: a conflict of formats
// first, then a missing -o, then a misplaced --table.
Failure outputChoiceError(const OutputChoice& choice) {
    if (choice.asCsv && choice.format && *choice.format != "csv") {
        return "--csv and --format=" + *choice.format + " name two formats";
    }
    const RecordStoreKind& kind = chosenStoreKind(choice);
    // Without -o, a kind with tables can only have come from --format, as --csv and the first row
    // have none; so naming --format in the message is right.
    if (!choice.path && kind.tables) return "--format=" + std::string(kind.name) + " needs -o FILE";
    // Checked before the next line so that --table alone asks for -o rather than listing the
    // databases.
    if (!choice.path && choice.table) return "--table needs -o FILE";
    if (choice.table && !kind.tables) return tableMisplaced();
    return std::nullopt;
}

std::span<const RecordStoreKind> storeKinds() {
    return STORE_KINDS;
}

// An explicit --format wins over --csv, and --csv over the name of the file. A --format value that
// no row has is passed over, and the other options decide.
const RecordStoreKind& chosenStoreKind(const OutputChoice& choice) {
    if (choice.format) {
        if (const RecordStoreKind* kind = kindNamed(*choice.format)) return *kind;
    }
    // Dereferenced without a check, so STORE_KINDS must keep a row named csv.
    if (choice.asCsv) return *kindNamed("csv");
    return choice.path ? kindForPath(*choice.path) : STORE_KINDS[0];
}

std::string shownOutputPath(const OutputChoice& choice) {
    if (!choice.path) return "standard output";
    const RecordStoreKind& kind = chosenStoreKind(choice);
    // Only a kind with a shown function alters the path; for PostgreSQL it leaves out the
    // password. Messages should take the path from here, not from choice.path.
    return kind.shown != nullptr ? kind.shown(*choice.path) : *choice.path;
}

void hideOutputPassword(const OutputChoice& choice, int argc, char** argv) {
    // The stores whose -o is shown other than as it is are those whose -o may hold a password.
    if (choice.path && chosenStoreKind(choice).shown != nullptr) {
        // choice.path is a string of its own, so the address can still be used to connect after
        // the arguments are overwritten.
        hidePasswordsInArguments(argc, argv, *choice.path);
    }
}

std::string defaultRecordTable(const forms::Form& form) {
    return std::string(console::dosLastPart(form.baseName));
}

// The row's open fills a local store that is moved to the caller's only on success, so a failed
// open leaves the caller's store as it was. Closures set up by an open must not keep the address
// of that local store or of the request, as both end with this function.
Failure openRecordStore(RecordStore& store, const OutputChoice& choice, const forms::Form& form,
                        StoreAccess access, KeptLines keep, SubmissionTokens tokens) {
    const RecordStoreKind& kind = chosenStoreKind(choice);
    RecordStore opened;
    opened.kind = &kind;
    opened.path = choice.path ? shownOutputPath(choice) : std::string();
    const StoreRequest request{form,
                               choice.path.value_or(std::string()),
                               choice.table.value_or(defaultRecordTable(form)),
                               access,
                               std::move(keep),
                               tokens};
    if (Failure why = kind.open(opened, request)) return why;
    store = std::move(opened);
    return std::nullopt;
}

Failure writeRecords(RecordStore& store, std::span<const Record> records,
                     std::vector<RecordId>* ids) {
    // Emptied before anything can return, so an empty batch or a store that cannot write never
    // leaves the identities of an earlier batch behind.
    if (ids != nullptr) ids->clear();
    // An empty batch succeeds without reaching the store, even a closed one.
    if (records.empty()) return std::nullopt;
    if (!store.write) return cannot(store, "write records");
    std::size_t repeated = 0;
    if (Failure why = store.write(records, ids, &repeated)) return why;
    // Three records of which one repeats a stored token add 2. The min keeps the unsigned
    // subtraction from wrapping round should repeated exceed the batch.
    store.written += static_cast<int>(records.size() - std::min(repeated, records.size()));
    return std::nullopt;
}

Failure readRecords(RecordStore& store, const RecordVisitor& visit) {
    if (!store.read) return cannot(store, "read records back");
    return store.read(visit);
}

// A store's own find is preferred, as it need not read every record; one with only read is paged
// by findInRecordsRead.
Failure findRecords(RecordStore& store, const RecordQuery& query, const RecordPage& page,
                    const RecordVisitor& visit) {
    if (store.find) return store.find(query, page, visit);
    if (!store.read) return cannot(store, "read records back");
    return findInRecordsRead(store.read, query, page, visit);
}

Failure countRecords(RecordStore& store, const RecordQuery& query, std::int64_t& found) {
    found = 0;
    if (store.count) return store.count(query, found);
    // The default page starts at the first record and has the largest possible limit, so every
    // match is visited and counted. If the reading fails midway, found holds a partial count, so
    // check the Failure before using it.
    return findRecords(store, query, {}, [&found](RecordId, const Record&) {
        ++found;
        return true;
    });
}

// The record as it was shown goes to the store along with the new one, for that is how the store
// can tell that somebody else changed it meanwhile.
ChangeResult changeRecord(RecordStore& store, RecordId id, const Record& shown,
                          const Record& changed) {
    // The result of cannot always holds a text, so it can be dereferenced here.
    if (!store.change) return changeNotWritten(*cannot(store, "change a record"));
    return store.change(id, shown, changed);
}

ChangeResult deleteRecord(RecordStore& store, RecordId id, const Record& shown) {
    if (!store.remove) return changeNotWritten(*cannot(store, "delete a record"));
    return store.remove(id, shown);
}

Failure readRecordChanges(RecordStore& store, const ChangeVisitor& visit) {
    if (!store.readChanges) return cannot(store, "keep changes");
    return store.readChanges(visit);
}

// The store's own close runs first, while its other closures still exist. Clearing them all then
// makes a second close do nothing and any later write or read return a reason. The kind, path and
// count stay, so the closing messages can still be made.
void closeRecordStore(RecordStore& store) {
    if (store.close) store.close();
    store.write = {};
    store.read = {};
    store.find = {};
    store.count = {};
    store.change = {};
    store.remove = {};
    store.readChanges = {};
    store.close = {};
}

std::string notWrittenMessage(const RecordStore& store, std::string_view why,
                              std::string_view shownName) {
    const bool named = store.kind != nullptr && store.kind->tables;
    // The full stop is added here, so why must come without one.
    return std::string(NOT_WRITTEN) + (named ? std::string(shownName) + ": " : std::string()) +
           std::string(why) + ".";
}

std::string writtenCountLine(int written, std::string_view where) {
    // Only exactly 1 takes the singular: 0 gives "0 records".
    return std::to_string(written) + (written == 1 ? " record" : " records") + " written to " +
           std::string(where);
}

}  // namespace kit
