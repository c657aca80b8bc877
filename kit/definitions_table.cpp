/*
 * Reads a CSV or JSON table into field records, naming each problem by its place in the table.
 * Both formats are first brought to the same form, entries of named cells, so that recordOf has
 * one set of rules for values. The entries that give a record are then checked together by
 * forms::checkDefinitions, whose messages count records; placed turns those numbers back into
 * lines or records of the table. Problems are collected on the entries rather than reported at
 * once, and come out in table order at the end. The records are usable only when the result has no
 * problems.
 */
#include "kit/definitions_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "console/ascii.h"
#include "forms/definitions_check.h"
#include "kit/cli/diagnostics.h"
#include "kit/field_listing.h"
#include "kit/field_table.h"
#include "kit/json_document.h"
#include "kit/records/csv_table.h"
#include "kit/records/utf8_to_cp437.h"

namespace kit {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A table may have the columns of a field listing; these are needed.
constexpr std::array<FieldColumn, 3> NEEDED_COLUMNS = {FieldColumn::Row, FieldColumn::Col,
                                                       FieldColumn::Length};

// What a cell is: CSV cells and JSON strings are text; JSON also has numbers and booleans.
enum class CellKind { Text, Number, Boolean, Other };

// Values are read from text and messages use shown, because the two differ for strings: a JSON
// "x1" has the text x1, but is shown with its quotes.
struct Cell {
    CellKind kind = CellKind::Text;
    std::string text;   // the text, the number's digits, "true" or "false"
    std::string shown;  // as a message shows it: "x1" in quotes, 4.5, null
};

// One row of the table (CSV) or one object (JSON), before it is read as a record.
struct TableEntry {
    std::string place;  // "line 4", "record 3"
    std::vector<std::pair<std::string, Cell>> cells;
    std::vector<std::string> problems;  // whole lines
};

// The entries of a table and the problems that are not any one entry's.
struct TableEntries {
    std::vector<std::string> headProblems;  // of the header, or of the whole table
    std::vector<TableEntry> entries;
    std::vector<std::string> tailProblems;  // where the reading stopped
};

// Null means that the column is absent, which is not the same as an empty cell. The pointer leads
// into entry.cells and holds as long as that vector is not changed; recordOf adds only to
// entry.problems.
const Cell* cellNamed(const TableEntry& entry, std::string_view name) {
    for (const auto& [column, cell] : entry.cells) {
        if (column == name) return &cell;
    }
    return nullptr;
}

std::optional<std::int16_t> wordOf(const Cell& cell) {
    if (cell.kind != CellKind::Text && cell.kind != CellKind::Number) return std::nullopt;
    const std::string& text = cell.text;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "12" gives 12, but "12x" and "4.5" leave characters
    // over, and a leading blank or "+" is refused by from_chars. 70000 is read as an int and then
    // refused by the range, so the cast below loses nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < INT16_MIN || value > INT16_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

// A flag's word; an empty cell is no, as an absent column is.
std::optional<std::int16_t> flagOf(const Cell& cell) {
    // Other is null, an array or an object. A JSON number is compared by its digits, so 1 is yes
    // and 2 is refused.
    if (cell.kind == CellKind::Other) return std::nullopt;
    std::string text = cell.text;
    for (char& c : text) c = console::lowerAscii(c);
    if (text == "true" || text == "yes" || text == "1") return forms::FLAG_YES;
    if (text == "false" || text == "no" || text == "0" || text.empty()) return forms::FLAG_NO;
    return std::nullopt;
}

// The record an entry holds; nothing when the entry has problems, which it then names.
std::optional<forms::FieldRecord> recordOf(TableEntry& entry, const std::string& prefix) {
    const std::string at = prefix + entry.place + ": ";
    forms::FieldRecord record;
    // On a bad value the word keeps what it had. That does not get out, since the problem added
    // here makes recordOf return nothing.
    const auto number = [&](FieldColumn column, std::int16_t& word) {
        const std::string_view name = fieldColumnName(column);
        const Cell* cell = cellNamed(entry, name);
        if (cell == nullptr) return;  // a needed one is named missing where the entry is read
        if (const auto value = wordOf(*cell)) {
            word = *value;
        } else {
            entry.problems.push_back(at + std::string(name) + " " + cell->shown +
                                     " is not a whole number from -32768 to 32767");
        }
    };
    const auto flag = [&](FieldColumn column, std::int16_t& word) {
        const std::string_view name = fieldColumnName(column);
        const Cell* cell = cellNamed(entry, name);
        if (cell == nullptr) return;
        if (const auto value = flagOf(*cell)) {
            word = *value;
        } else {
            entry.problems.push_back(at + std::string(name) + " " + cell->shown +
                                     " is not true or false, yes or no, 1 or 0");
        }
    };
    number(FieldColumn::Row, record.row);
    number(FieldColumn::Col, record.column);
    number(FieldColumn::Length, record.length);
    flag(FieldColumn::Numeric, record.numericFlag);
    flag(FieldColumn::Necessary, record.necessaryFlag);
    // A default shorter than the field is padded with blanks, and an absent one is all blanks.
    record.defaultValue.fill(' ');
    if (const Cell* cell = cellNamed(entry, fieldColumnName(FieldColumn::Default))) {
        const Cp437Text value = utf8ToCp437(cell->text);
        // The converted text counts only for a text cell: the JSON number 5 is refused as a
        // default, while "5" in quotes is accepted.
        if (cell->kind != CellKind::Text) {
            entry.problems.push_back(at + "default " + cell->shown + " is not a text");
        } else if (value.problem) {
            // Measured after the conversion, where a character is one byte: an é counts once here,
            // though it takes two bytes in UTF-8.
            entry.problems.push_back(at + "default: " + *value.problem);
        } else if (value.bytes.size() > record.defaultValue.size()) {
            entry.problems.push_back(at + "default of " + std::to_string(value.bytes.size()) +
                                     " characters, more than 80");
        } else {
            std::copy(value.bytes.begin(), value.bytes.end(), record.defaultValue.begin());
        }
    }
    // This includes problems found before the call, such as an unknown key or a wrong number of
    // cells, so an entry whose values all read well can still give no record.
    if (!entry.problems.empty()) return std::nullopt;
    return record;
}

// Accepts the keys of the field table as well. Their values are not looked at here; a cell that
// recordOf does not ask for passes without a check.
bool knownColumn(std::string_view name) {
    return std::find(FIELD_COLUMN_NAMES.begin(), FIELD_COLUMN_NAMES.end(), name) !=
               FIELD_COLUMN_NAMES.end() ||
           isFieldTableKey(name);
}

// The problems of a CSV header: unknown, repeated and missing columns.
std::vector<std::string> headerProblems(const CsvRow& header, const std::string& prefix) {
    std::vector<std::string> problems;
    const std::string at = prefix + "line " + std::to_string(header.line) + ": ";
    const auto& names = header.cells;
    for (auto name = names.begin(); name != names.end(); ++name) {
        if (!knownColumn(*name)) problems.push_back(at + "unknown column " + quotedName(*name));
        // Searches only the names before this one, so the repetition is reported and not the first
        // use: row,col,row gives one message, at the third cell.
        if (std::find(names.begin(), name, *name) != name) {
            problems.push_back(at + "column " + quotedName(*name) + " twice");
        }
    }
    for (const FieldColumn needed : NEEDED_COLUMNS) {
        const std::string_view name = fieldColumnName(needed);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            problems.push_back(at + "missing column " + quotedName(name));
        }
    }
    return problems;
}

TableEntries csvEntries(std::string_view table, const std::string& prefix) {
    const CsvTable csv = readCsv(table);
    TableEntries read;
    // Rows read before the problem are kept, so their own problems are still listed, ahead of this
    // one.
    if (csv.problem) read.tailProblems.push_back(prefix + *csv.problem);
    if (csv.rows.empty()) return read;
    const CsvRow& header = csv.rows.front();
    read.headProblems = headerProblems(header, prefix);
    if (!read.headProblems.empty()) return read;  // the rows cannot be read by their names
    // Row 0 is the header. A table with a header alone gives no entries and is refused later as
    // having no fields.
    for (std::size_t r = 1; r < csv.rows.size(); ++r) {
        const CsvRow& row = csv.rows[r];
        // The line comes from the reader and is not worked out from r.
        TableEntry entry{"line " + std::to_string(row.line), {}, {}};
        // Such an entry gets no cells, since it is unclear which value belongs to which column.
        // recordOf then finds nothing to read and adds no further messages, and header.cells[c]
        // below stays within its range.
        if (row.cells.size() != header.cells.size()) {
            entry.problems.push_back(prefix + entry.place + ": " +
                                     std::to_string(row.cells.size()) + " cells; the header has " +
                                     std::to_string(header.cells.size()));
        } else {
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                entry.cells.push_back(
                    {header.cells[c], {CellKind::Text, row.cells[c], quotedName(row.cells[c])}});
            }
        }
        read.entries.push_back(std::move(entry));
    }
    return read;
}

Cell jsonCell(const nlohmann::json& value) {
    // With the replace handler, a string that is not valid UTF-8 gets replacement characters in
    // the message, where the default handler would throw.
    const std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (value.is_string()) return {CellKind::Text, value.get<std::string>(), shown};
    // A boolean or number has its JSON spelling as its text, so true and 12 go through the same
    // readers as CSV cells.
    if (value.is_boolean()) return {CellKind::Boolean, shown, shown};
    if (value.is_number()) return {CellKind::Number, shown, shown};
    return {CellKind::Other, shown, shown};
}

// A document that cannot be read, or is not an array, is one problem of the whole table and gives
// no entries. An empty array gives neither entries nor problems, which readDefinitionsTable
// refuses as having no fields.
TableEntries jsonEntries(std::string_view table, const std::string& prefix) {
    TableEntries read;
    const JsonDocument document = readJsonDocument(table);
    if (document.problem) {
        read.headProblems.push_back(prefix + *document.problem);
        return read;
    }
    const nlohmann::json& json = document.value;
    if (!json.is_array()) {
        read.headProblems.push_back(prefix + "not a JSON array of fields");
        return read;
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        TableEntry entry{"record " + std::to_string(i + 1), {}, {}};
        const std::string at = prefix + entry.place + ": ";
        const nlohmann::json& object = json[i];
        if (!object.is_object()) {
            entry.problems.push_back(at + "not a JSON object");
        } else {
            for (const auto& [name, value] : object.items()) {
                if (!knownColumn(name))
                    entry.problems.push_back(at + "unknown key " + quotedName(name));
                // Added even under an unknown key; the problem just noted keeps the entry from
                // giving a record.
                entry.cells.push_back({name, jsonCell(value)});
            }
            // Checked for each object, as each has its own keys; in CSV the header answers for all
            // rows.
            for (const FieldColumn needed : NEEDED_COLUMNS) {
                const std::string_view name = fieldColumnName(needed);
                if (!object.contains(name)) {
                    entry.problems.push_back(at + "missing key " + quotedName(name));
                }
            }
        }
        read.entries.push_back(std::move(entry));
    }
    return read;
}

// The number that text starts with and the digits it takes; nothing when none.
std::optional<std::pair<std::size_t, std::size_t>> leadingNumber(std::string_view text) {
    // Unlike wordOf, this lets other text follow: "12: overlaps" gives the number 12 and the
    // length 2. The number is unsigned, so a minus sign gives nothing.
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) return std::nullopt;
    return std::pair{number, static_cast<std::size_t>(end - text.data())};
}

// A message of forms::checkDefinitions about its K-th record, with "record K" (in its prefix
// and in "overlaps record K" or "touches record K") told by the place in the table of the
// record; and the index of the entry it is about. Other messages come as they are, entry -1.
std::pair<std::string, std::ptrdiff_t> placed(const std::string& message, const std::string& prefix,
                                              const std::vector<std::size_t>& entryOfRecord,
                                              const std::vector<TableEntry>& entries) {
    const auto placeOf = [&](std::optional<std::pair<std::size_t, std::size_t>> k) {
        return k && k->first >= 1 && k->first <= entryOfRecord.size()
                   ? std::optional(entryOfRecord[k->first - 1])
                   : std::nullopt;
    };
    const std::string recordPrefix = prefix + "record ";
    if (message.compare(0, recordPrefix.size(), recordPrefix) != 0) return {message, -1};
    const auto k = leadingNumber(std::string_view(message).substr(recordPrefix.size()));
    const auto entry = placeOf(k);
    if (!entry) return {message, -1};
    // What follows the digits of K, beginning with the colon in the messages handled below.
    std::string rest = message.substr(recordPrefix.size() + k->second);
    for (const std::string_view relation : {": overlaps ", ": touches "}) {
        const std::string other = std::string(relation) + "record ";
        if (rest.compare(0, other.size(), other) != 0) continue;
        const auto j = leadingNumber(std::string_view(rest).substr(other.size()));
        // If the other number names no record, the message keeps its own wording there, but the
        // place at its start is still replaced.
        if (const auto otherEntry = placeOf(j)) {
            rest = std::string(relation) + entries[*otherEntry].place +
                   rest.substr(other.size() + j->second);
        }
    }
    return {prefix + entries[*entry].place + rest, static_cast<std::ptrdiff_t>(*entry)};
}

}  // namespace

// Left in place, the mark would become part of the first CSV column name and make it unknown, and
// it would hide the [ that tells JSON.
std::string_view withoutByteOrderMark(std::string_view table) {
    if (table.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        table.remove_prefix(BYTE_ORDER_MARK.size());
    }
    return table;
}

// A format that was asked for is taken without looking at the table. Otherwise only a [ as the
// first byte that is not blank means JSON: a table that starts with { or is empty is taken as CSV.
TableFormat tableFormatOf(std::string_view table, TableFormat said) {
    if (said != TableFormat::Guess) return said;
    table = withoutByteOrderMark(table);
    const std::size_t first = table.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && table[first] == '[' ? TableFormat::Json
                                                                  : TableFormat::Csv;
}

// With no problems in the result, record i is entry i of the table, which describedFields relies
// on. With problems, records may still hold the good entries, so a caller has to test problems
// first.
DefinitionsTable readDefinitionsTable(std::string_view table, std::string_view tableName,
                                      std::string_view definitionsName, TableFormat format) {
    const std::string prefix = std::string(tableName) + ": ";
    table = withoutByteOrderMark(table);
    format = tableFormatOf(table, format);
    TableEntries read =
        format == TableFormat::Json ? jsonEntries(table, prefix) : csvEntries(table, prefix);
    DefinitionsTable result;
    // Only a table that was read without a problem is called empty; otherwise the problem itself
    // says why there are no entries.
    if (read.entries.empty() && read.headProblems.empty() && read.tailProblems.empty()) {
        result.problems.push_back(prefix + "no fields; remove " + std::string(definitionsName) +
                                  " to have none");
        return result;
    }
    // Entries without a record leave a gap, so the index of each record's entry is kept to find
    // its place again.
    std::vector<std::size_t> entryOfRecord;
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        if (const auto record = recordOf(read.entries[i], prefix)) {
            result.records.push_back(*record);
            entryOfRecord.push_back(i);
        }
    }
    result.problems = read.headProblems;
    // The good records are checked even when other entries failed, so an overlap between two of
    // them is listed in the same run as a bad number elsewhere.
    if (!result.records.empty()) {
        // The table's name is passed so that the messages begin with the same prefix that placed
        // looks for.
        const forms::DefinitionsCheck check =
            forms::checkDefinitions(forms::definitionsContent(result.records), tableName);
        for (const std::string& problem : check.problems) {
            auto [message, entry] = placed(problem, prefix, entryOfRecord, read.entries);
            if (entry < 0) {
                result.problems.push_back(std::move(message));
            } else {
                // Put with the entry's own problems, not straight into the result, so that all
                // messages about one line stand together.
                read.entries[static_cast<std::size_t>(entry)].problems.push_back(
                    std::move(message));
            }
        }
        for (const std::string& warning : check.warnings) {
            // Only the text is used: warnings stay in the order of the check and are not sorted by
            // entry.
            result.warnings.push_back(placed(warning, prefix, entryOfRecord, read.entries).first);
        }
    }
    // The whole table's problems are already in the result; the entries follow in table order, and
    // last comes the place where the reading stopped.
    for (const TableEntry& entry : read.entries) {
        result.problems.insert(result.problems.end(), entry.problems.begin(), entry.problems.end());
    }
    result.problems.insert(result.problems.end(), read.tailProblems.begin(),
                           read.tailProblems.end());
    return result;
}

}  // namespace kit
