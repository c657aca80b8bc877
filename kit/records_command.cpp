/*
 * Reads a store back for the command line and writes its records, their number or the changes kept
 * of it to standard output. The options are checked first, then the form is loaded, the --find
 * criteria become a query against its fields, and the store is opened for reading. Records and
 * changes arrive one at a time through callbacks, so they are not gathered in memory; a table is
 * read twice for its column widths. All text passes through one Output, whose failed write stops
 * the reading and settles the exit status.
 */
#include "kit/records_command.h"

#include <unistd.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/form_loader.h"
#include "kit/record_listing.h"
#include "kit/records/record_criteria.h"
#include "kit/records/record_output.h"
#include "kit/records/record_store.h"
#include "kit/records/sqlite_finder.h"
#include "kit/records/text_formats.h"
#include "kit/records/typed_record.h"

namespace kit {

namespace {

constexpr CommandHelp HELP = {
    .operands = "FORM FILE",
    .about =
        "Prints the records of FORM that FILE holds, in the order they were written: FILE is\n"
        "a JSON Lines, CSV, SQLite or PostgreSQL store as fill -o and serve -o write it (its\n"
        "kind is chosen as theirs is). On a terminal they come as a table headed by id and the\n"
        "labels; else, and with --json, as JSON Lines, one object of label and value a\n"
        "line; with --csv as CSV with a header line of labels. The id is a record's number\n"
        "in a JSON Lines or CSV file (1 for the first) and a row's id in a database (its\n"
        "rowid in a table without an id column). A form with a field table's records are\n"
        "read back by its values' names: decimals with their places, empty or NULL typed\n"
        "values empty, dates as stored (ISO 8601).\n",
    .notes =
        "A criterion of --find is what Find takes in a field: an exact value (42); a list\n"
        "(309,507; = in it for empty); a range of a numeric field or of id (10..50, ..50,\n"
        "10..), or of a date field by its format or ISO (..31.12.1999, 2012-01-01..); a\n"
        "decimal's values compare as numbers (25.5 finds 25.50); ~part for a part of the\n"
        "text, blind to case (~mül); = for empty; \\ before , ; . ~ = or \\ takes it\n"
        "literally. A field is named by its label, in any case, or by the label as a name\n"
        "(amount_paid for \"Amount paid\") or its name in the field table; the criteria of\n"
        "several --find all hold. Exit status: 0, 1 when FORM or FILE cannot be read, 2\n"
        "usage.\n",
};

// Standard output, written a piece at a time; after a failed write nothing more.
struct Output {
    std::string pending;
    // Once set it stays set, and every later flush reports it.
    bool failed = false;

    void add(std::string_view text) {
        pending += text;
        // The shift binds before the comparison, so a write happens from 65536 bytes on. What is
        // left below that waits for the caller's last flush.
        if (pending.size() >= 1 << 16) flush();
    }
    bool flush() {
        if (!failed && !pending.empty()) failed = writeOutput(pending) != EXIT_OK;
        // Cleared after a failure too, so text added later does not pile up. As the result covers
        // every earlier write, one flush at the end tells whether all of it went out.
        pending.clear();
        return !failed;
    }
};

enum class Shape : std::uint8_t { Table, JsonLines, Csv };

// The query of the --find options, or the usage error of one.
Failure readQuery(const forms::Form& form, const std::vector<std::string>& finds,
                  RecordQuery& query) {
    for (const std::string& find : finds) {
        // Only the first equals sign parts name from criterion, so "Name==" asks for field Name
        // with the criterion "=", which is empty. A sign at the very start leaves no name and is
        // refused.
        const std::size_t equals = find.find('=');
        if (equals == std::string::npos || equals == 0) {
            return "--find takes FIELD=CRITERION, not '" + find + "'";
        }
        const std::string name = find.substr(0, equals);
        std::optional<std::size_t> place;
        if (!findField(form, name, place)) {
            // The labels must stay alive while shown is used, since it only holds views into them.
            const std::vector<std::string> labels = recordKeys(form);
            const std::vector<std::string_view> shown(labels.begin(), labels.end());
            return "--find: the form has no field '" + name + "'; its fields are " +
                   joinedWords(shown, " and ");
        }
        // Every option adds to the same query, which is why several criteria must all hold. After
        // an error the query is left with those added so far, and recordsCommand does not go on to
        // use it.
        if (Failure why =
                addCriterion(query, place, criterionField(form, place), find.substr(equals + 1))) {
            return "--find " + name + ": " + *why;
        }
    }
    return std::nullopt;
}

// The records found, in the shape asked for.
Failure printRecords(RecordStore& store, const forms::Form& form, const RecordQuery& query,
                     Shape shape, Output& output) {
    if (shape == Shape::Table) {
        // Two readings: the widths first, so that memory does not grow with the records.
        std::vector<std::string> header = {"id"};
        // Labels and values are made fit for the terminal before they are measured, so the widths
        // belong to the text that is printed.
        for (const std::string& key : recordKeys(form)) header.push_back(terminalSafe(key));
        ColumnWidths widths;
        widths.widen(header);
        // Used by both readings, so that a row is printed exactly as it was measured.
        const auto rowOf = [](RecordId id, const Record& record) {
            std::vector<std::string> row = {std::to_string(id.number)};
            for (const std::string& value : record.values) row.push_back(terminalSafe(value));
            return row;
        };
        // The first reading only widens the columns. Returning true asks for the next record, and
        // if the reading fails no line of the table has been added yet.
        if (Failure why = findRecords(store, query, {}, [&](RecordId id, const Record& record) {
                widths.widen(rowOf(id, record));
                return true;
            })) {
            return why;
        }
        output.add(tableLine(header, widths));
        return findRecords(store, query, {}, [&](RecordId id, const Record& record) {
            output.add(tableLine(rowOf(id, record), widths));
            // False after a failed write, to end the reading early instead of going through the
            // rest of the store for nothing.
            return !output.failed;
        });
    }
    const std::vector<std::string> labels = recordKeys(form);
    // Added before any record is read, so a CSV without matches still has its header line. JSON
    // Lines without matches are empty.
    if (shape == Shape::Csv) output.add(csvLine(labels));
    return findRecords(store, query, {}, [&](RecordId, const Record& record) {
        output.add(shape == Shape::Csv ? csvRecordLine(record) : jsonRecordLine(labels, record));
        return !output.failed;
    });
}

// The kept changes of the database's table, in the shape asked for.
Failure printChanges(RecordStore& store, Shape shape, Output& output) {
    const std::vector<std::string> header = {"id", "time", "kind", "old_values"};
    const auto rowOf = [](const RecordChange& change) {
        return std::vector<std::string>{std::to_string(change.id), change.time, change.kind,
                                        change.oldValues};
    };
    if (shape == Shape::Table) {
        ColumnWidths widths;
        widths.widen(header);
        if (Failure why = readRecordChanges(store, [&](const RecordChange& change) {
                widths.widen(rowOf(change));
                return true;
            })) {
            return why;
        }
        output.add(tableLine(header, widths));
        return readRecordChanges(store, [&](const RecordChange& change) {
            std::vector<std::string> row = rowOf(change);
            for (std::string& cell : row) cell = terminalSafe(cell);
            output.add(tableLine(row, widths));
            return !output.failed;
        });
    }
    if (shape == Shape::Csv) output.add("id,time,kind,old_values\r\n");
    return readRecordChanges(store, [&](const RecordChange& change) {
        if (shape == Shape::Csv) {
            // The id is digits alone and needs no quoting; the three texts go through csvField.
            // Lines end in carriage return and line feed, as the header does.
            output.add(std::to_string(change.id) + "," + csvField(change.time) + "," +
                       csvField(change.kind) + "," + csvField(change.oldValues) + "\r\n");
        } else {
            // The old values as the object they are; as a string should they not be one.
            const bool object =
                change.oldValues.starts_with('{') && nlohmann::json::accept(change.oldValues);
            // Both tests are needed: [1] is valid JSON but no object, and text that merely opens
            // with a brace would break the line's syntax. So {"name":"Ann"} goes in as it stands,
            // and [1] as a string.
            output.add("{\"id\":" + std::to_string(change.id) +
                       ",\"time\":" + jsonString(change.time) +
                       ",\"kind\":" + jsonString(change.kind) + ",\"old_values\":" +
                       (object ? change.oldValues : jsonString(change.oldValues)) + "}\n");
        }
        return !output.failed;
    });
}

}  // namespace

// What the arguments alone show to be wrong is refused before the form is read, and a wrong
// criterion before the store is opened, so no usage error touches the store.
int recordsCommand(int argc, char** argv) {
    std::vector<std::string> finds;
    bool count = false;
    bool changes = false;
    bool asCsv = false;
    bool json = false;
    OutputChoice choice;
    // The rows are made for this choice, which must outlive the reading of the command line. The
    // one offered below is picked by its position, so a new order in outputOptionRows would offer
    // another option here.
    const std::array<Option, 4> storeRows = outputOptionRows(choice);
    const Option options[] = {
        withRepeatedValue("--find", "FIELD=CRITERION", finds,
                          "only the records whose FIELD meets CRITERION (see below); again for "
                          "another field"),
        flag("--count", count, "print only the number of records found"),
        flag("--changes", changes,
             "print the changes and deletes kept of a database's table (<table>_changes): "
             "id, time, kind and the old values"),
        flag("--csv", asCsv, "CSV with a header line (not with --json)"),
        flag("--json", json, "JSON Lines, also on a terminal"),
        storeRows[1],
        withValue("--table", "NAME", choice.table,
                  "the table of a database FILE (default: FORM's name without its directories)"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    // The command line has already settled the outcome, so its status is returned before the
    // operands are used.
    if (line.finished) return *line.finished;
    if (asCsv && json) return usageError(line.name, "--csv and --json exclude each other");
    if (changes && (count || !finds.empty())) {
        return usageError(line.name, "--changes takes neither --find nor --count");
    }
    const std::string& file = line.operands[1];
    // Has to come before the calls below, which judge the choice, hide its password, tell its kind
    // and open the store from it.
    choice.path = file;
    if (const Failure error = outputChoiceError(choice)) return usageError(line.name, *error);
    // Takes argc and argv because the password may stand in the arguments. Done before the form is
    // loaded and the store opened, which can take time.
    hideOutputPassword(choice, argc, argv);
    // Needs only the kind of store, so --changes with a JSON Lines or CSV file is refused without
    // opening it.
    if (changes && !chosenStoreKind(choice).tables) {
        return usageError(line.name, "--changes is for a database, which keeps them");
    }

    const auto form = loadFormToKeyInto(line.operands[0]);
    if (!form) return EXIT_BAD_DATA;
    RecordQuery query;
    // A wrong criterion is a usage error, yet it can only be judged against the form's fields,
    // hence after loading.
    if (const Failure error = readQuery(*form, finds, query)) {
        return usageError(line.name, *error);
    }
    // Output into a pipe or file is JSON Lines without any option; the table needs a terminal and
    // neither --csv nor --json.
    const Shape shape = asCsv                                  ? Shape::Csv
                        : json || ::isatty(STDOUT_FILENO) != 1 ? Shape::JsonLines
                                                               : Shape::Table;
    Output output;
    RecordStore store;
    // Every branch below asks for no failure first, so a store that does not open passes them all
    // and still reaches closeRecordStore.
    Failure failure = openRecordStore(store, choice, *form, StoreAccess::Read);
    if (!failure && changes) {
        failure = printChanges(store, shape, output);
    } else if (!failure && count) {
        std::int64_t found = 0;
        failure = countRecords(store, query, found);
        // The number is printed only when counting succeeded, so a failure is never shown as 0.
        if (!failure) output.add(std::to_string(found) + "\n");
    } else if (!failure) {
        failure = printRecords(store, *form, query, shape, output);
    }
    closeRecordStore(store);
    // Comes before the report, so records read ahead of a failure are still written. When the
    // write itself fails, the status is returned at once and a failure of the store is not
    // reported.
    if (!output.flush()) return EXIT_BAD_DATA;
    if (failure) {
        // Names the store through shownOutputPath and not by the operand, which may carry a
        // password.
        reportError(shownOutputPath(choice) + ": " + *failure);
        return EXIT_BAD_DATA;
    }
    return EXIT_OK;
}

}  // namespace kit
