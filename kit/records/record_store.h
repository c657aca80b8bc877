// One face for every record store. A store is one row of STORE_KINDS, {name, extensions,
// URI schemes, open}: --format names it, else the scheme of -o's URI ("postgresql://..."),
// else the extension of -o's name, else the first row. The help of the output options, the names
// --format takes, the extension rule and the usage errors are made from the table, so a new
// store is its row and its code. Every store writes a batch as one, all or none, and counts
// what it wrote; the stores that can also read their records back in order and change or
// delete one by its identity.
//
// The commands that write records splice the rows of outputOptionRows into their option
// tables, check the choice with outputChoiceError and open it with openRecordStore:
//
//     OutputChoice choice;
//     const Option options[] = {..., rows[0], rows[1], rows[2], rows[3]};  // rows of choice
//     ... if (const Failure error = outputChoiceError(choice)) return usageError(name, *error);
//     RecordStore store;
//     if (const Failure why = openRecordStore(store, choice, form, StoreAccess::Write)) ...
//     if (const Failure why = writeRecords(store, records)) ... notWrittenMessage(...)
//     closeRecordStore(store);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/form.h"
#include "kit/cli/command_line.h"
#include "kit/records/record.h"
#include "kit/records/record_criteria.h"

namespace kit {

// The options that choose where the records go and how, as the command line gives them.
struct OutputChoice {
    std::optional<std::string> path;    // -o FILE (or URI)
    std::optional<std::string> format;  // --format
    bool asCsv = false;                 // --csv
    std::optional<std::string> table;   // --table
};

// The rows -o, --format, --csv and --table, tied to choice, for a command's option table.
std::array<Option, 4> outputOptionRows(OutputChoice& choice);

// The usage error of a choice, or nothing: --csv with another --format, a store of tables
// (a database) or --table without -o, --table for a store without tables.
[[nodiscard]] Failure outputChoiceError(const OutputChoice& choice);

// Whether the store is opened to write records into it or only to read them back.
enum class StoreAccess : std::uint8_t { Write, Read };

// The identity of a record in its store, stable while the store is not rewritten: its line
// number in a JSON Lines or CSV file (1 for the first record, a CSV header not counted),
// the row's id in a database.
struct RecordId {
    std::int64_t number = 0;
};

// Takes one record read back; false stops the reading.
using RecordVisitor = std::function<bool(RecordId, const Record&)>;

// Where a page of the records a query finds starts: at the first or the last, or just after
// or just before the record of an identity (keyset paging: by identity, never by counting).
struct RecordPage {
    enum class From : std::uint8_t { First, Last, After, Before };
    From from = From::First;
    RecordId id;                   // After and Before: the record the page moves on from
    std::size_t limit = SIZE_MAX;  // the most records it holds
};

// What a change or a delete did: nothing failed and it is written; or why nothing was
// written; or someone else changed or deleted the record since it was read (nothing
// written), with the record as it is now (none when it is gone).
struct ChangeResult {
    Failure failure;
    bool changedMeanwhile = false;
    std::optional<Record> now;
};

// A change or delete that wrote nothing, and why.
inline ChangeResult changeNotWritten(std::string why) {
    return {std::move(why), false, std::nullopt};
}

// The words of a change or delete refused because the record changed meanwhile.
inline constexpr std::string_view CHANGED_MEANWHILE =
    "Someone else changed this record; it is shown as it is now.";
inline constexpr std::string_view DELETED_MEANWHILE = "Someone else deleted this record.";

// Takes the lines of a file store that has no file: the caller keeps them and writes them
// to standard output at the end (fill, when the form is drawn on standard output).
using KeptLines = std::function<void(std::string_view lines)>;

// One row of a database's <table>_changes: the record's identity, the time (UTC, ISO 8601
// to the millisecond), "change" or "delete", and the values it replaced as a JSON object of
// column and value.
struct RecordChange {
    std::int64_t id = 0;
    std::string time;
    std::string kind;
    std::string oldValues;
};

// Takes one kept change; false stops the reading.
using ChangeVisitor = std::function<bool(const RecordChange&)>;

struct RecordStoreKind;

// An open store: what its open set up, and the count of the records written into it. Its
// operations are closures over the store's own state; an empty one is an ability the store
// does not have.
struct RecordStore {
    const RecordStoreKind* kind = nullptr;
    std::string path;  // -o as it may be shown (shownOutputPath); empty for standard output
    int written = 0;   // the records written since it was opened: the one count
    // Writes a batch; ids, when given, gets each record's identity (0 where the store
    // cannot tell it: standard output, a device). A store that keeps submission tokens
    // writes no record whose token it holds already (nor the second of one token in the
    // batch): its identity is the one stored, and it is counted in repeated.
    std::function<Failure(std::span<const Record>, std::vector<RecordId>* ids,
                          std::size_t* repeated)>
        write;
    std::function<Failure(const RecordVisitor&)> read;
    // A store that finds and counts by a query of its own (a database); the others are
    // read back and the query checked on each record.
    std::function<Failure(const RecordQuery&, const RecordPage&, const RecordVisitor&)> find;
    std::function<Failure(const RecordQuery&, std::int64_t&)> count;
    std::function<ChangeResult(RecordId, const Record& shown, const Record& changed)> change;
    std::function<ChangeResult(RecordId, const Record& shown)> remove;
    std::function<Failure(const ChangeVisitor&)> readChanges;
    std::function<void()> close;
};

// Whether the records written carry submission tokens (serve's) that a database keeps, in
// the UNIQUE column submission_token of its table, which a table without it is given; one
// record is written of each token. Else the table is made and kept as it was without them.
enum class SubmissionTokens : std::uint8_t { None, Kept };

// What a store's open is given: the form, -o (empty for standard output), the table (for a
// store of tables: --table or the form's base name), the sink of kept lines, if any, and
// whether the records carry submission tokens.
struct StoreRequest {
    const forms::Form& form;
    std::string path;
    std::string table;
    StoreAccess access = StoreAccess::Write;
    KeptLines keep;
    SubmissionTokens tokens = SubmissionTokens::None;
};

// One kind of store: a row of STORE_KINDS.
struct RecordStoreKind {
    std::string_view name;                         // --format's value: "jsonl"
    std::string_view about;                        // for the help: "JSON Lines"
    std::span<const std::string_view> extensions;  // ends of -o's name, blind to ASCII case
    std::span<const std::string_view> uriSchemes;  // "postgresql": -o postgresql://...
    bool tables = false;                           // rows of a table (--table), needs -o
    Failure (*open)(RecordStore& store, const StoreRequest& request) = nullptr;
    // -o as messages show it (an address without its password); nothing: as it is.
    std::string (*shown)(std::string_view path) = nullptr;
};

// Every kind of store; the first is the one of a name no other row claims.
std::span<const RecordStoreKind> storeKinds();

// The kind a choice names (its --format, --csv, URI scheme or extension).
const RecordStoreKind& chosenStoreKind(const OutputChoice& choice);

// -o as a message, a count line or a page may show it: an address without its password;
// "standard output" without -o.
std::string shownOutputPath(const OutputChoice& choice);

// Overwrites what -o holds of a password in the program's own arguments, so that the
// process list shows it no more once the command line is read.
void hideOutputPassword(const OutputChoice& choice, int argc, char** argv);

// The table of a database that the form's records go to unless --table names another: the
// form's base name without its directories (build/example/FORM gives FORM).
std::string defaultRecordTable(const forms::Form& form);

// Opens the store the choice names for the form: -o FILE, or standard output without -o
// (each record streamed as it is written, or handed to keep when it is set). For writing, a
// store that cannot take this form's records is refused here, before anything is written
// or made beside it: a file of another form or format, a table of other columns, a store
// that cannot be written ("the database is read-only"). Returns why not, to follow -o's
// name in a message; nothing is then open.
[[nodiscard]] Failure openRecordStore(RecordStore& store, const OutputChoice& choice,
                                      const forms::Form& form, StoreAccess access,
                                      KeptLines keep = {},
                                      SubmissionTokens tokens = SubmissionTokens::None);

// Writes the records as one: all of them and counted in store.written, or none and why
// ("No space left on device", "database or disk is full"). ids, when given, gets the
// identity of each record written, in order (0 where the store cannot tell it). A database
// keeps one record of a submission token: a record whose token is stored already is not
// written again nor counted, and its identity is that of the record stored. A file has no
// way to tell, and writes it again.
[[nodiscard]] Failure writeRecords(RecordStore& store, std::span<const Record> records,
                                   std::vector<RecordId>* ids = nullptr);

// Reads the records back in the order they were written, each with its identity, until
// visit returns false. Why not, for a store that cannot (yet) or a failed read.
[[nodiscard]] Failure readRecords(RecordStore& store, const RecordVisitor& visit);

// Reads the page of the records the query finds, with their identities: from the first or
// just after page.id in the order they were written, or from the last or just before page.id
// backwards, until page.limit records or visit returns false. Memory does not grow with the
// number found.
[[nodiscard]] Failure findRecords(RecordStore& store, const RecordQuery& query,
                                  const RecordPage& page, const RecordVisitor& visit);

// The number of records the query finds.
[[nodiscard]] Failure countRecords(RecordStore& store, const RecordQuery& query,
                                   std::int64_t& found);

// Puts changed in the place of the record of that identity, which keeps its identity; or
// deletes it; each only while the record is still shown as it was read, in one transaction
// that also keeps what it replaced. Why not: a store that cannot, a failed write, or someone
// else's change meanwhile (nothing is then written).
[[nodiscard]] ChangeResult changeRecord(RecordStore& store, RecordId id, const Record& shown,
                                        const Record& changed);
[[nodiscard]] ChangeResult deleteRecord(RecordStore& store, RecordId id, const Record& shown);

// Reads the changes and deletes kept of a database's table, oldest first, until visit
// returns false; none when it keeps none yet. Why not: a store that keeps none (a file), a
// failed read.
[[nodiscard]] Failure readRecordChanges(RecordStore& store, const ChangeVisitor& visit);

// Closes the store, if open; what was written is on the disk already.
void closeRecordStore(RecordStore& store);

// The words that start every report of a failed write.
inline constexpr std::string_view NOT_WRITTEN = "The record was not written: ";

// "The record was not written: customers.db: database is locked.": the store named as
// shown (its path or a shorter name) when it is a store of tables, whose words do not name
// the file; "The record was not written: No space left on device." for a file.
std::string notWrittenMessage(const RecordStore& store, std::string_view why,
                              std::string_view shownName);

// The closing count line of a session: "2 records written to customers.db" ("1 record").
std::string writtenCountLine(int written, std::string_view where);

}  // namespace kit
