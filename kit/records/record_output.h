// Where submitted records go and in what form: JSON Lines or CSV, appended to a file (or to
// standard output) as each is submitted or kept for standard output at the end, or rows of a
// table of an SQLite database, each committed as it is submitted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "kit/records/record_file.h"
#include "kit/records/sqlite_records.h"

namespace kit {

// The formats records are written in.
enum class RecordFormat : std::uint8_t {
    JsonLines,  // one JSON object of label and text a line
    Csv,        // RFC 4180, a header line of labels first
    Sqlite,     // one row a record in a table of an SQLite database, a column a label
};

// The format a record file's name asks for: SQLite for .db, .sqlite and .sqlite3, CSV for
// .csv (in either case), else JSON Lines.
RecordFormat recordFormatForPath(std::string_view path);

// The names --format takes, in the order of RecordFormat.
inline constexpr std::string_view RECORD_FORMAT_NAMES[] = {"jsonl", "csv", "sqlite"};
// The format a --format name gives; none for another name.
std::optional<RecordFormat> recordFormatNamed(std::string_view name);

// The table of a database that the form's records go to unless --table names another: the
// form's base name without its directories (build/example/FORM gives FORM).
std::string defaultRecordTable(const forms::Form& form);

// One record as one line: a JSON object of label -> text in field order, or a CSV row.
// Texts are CP437 with trailing blanks already removed; the line is UTF-8.
std::string recordLine(const forms::Form& form, const std::vector<std::string>& texts, bool csv);
// The CSV header line: the labels in field order.
std::string csvHeaderLine(const forms::Form& form);

struct RecordOutput {
    RecordFormat format = RecordFormat::JsonLines;
    bool toFile = false;      // always, for SQLite
    std::string path;         // of the file, for messages and the closing count line
    RecordFile file;          // a JSON Lines or CSV file, or standard output when records
                              // leave it as they are submitted
    RecordDatabase database;  // the table, for SQLite
    std::string kept;         // records for standard output, when not toFile
    int written = 0;          // records written (or kept) so far
};

// Opens path as the output of form's records in the format: a JSON Lines or CSV file to
// append to, which when not empty must hold this form's records in that format, or the
// table of an SQLite database (made when missing). Returns "" or why not, to follow the
// path in a message ("table FORM has no column \"ZIP\"; it has ..."); nothing is then open
// and a file that was there is left as it was.
std::string openRecordOutput(RecordOutput& output, const forms::Form& form, const std::string& path,
                             RecordFormat format, const std::string& table);

// Writes submitted records (the texts of each in field order) as one: all of them, or none
// and why ("customers.db: database or disk is full", "No space left on device"). ids, when
// given, gets each record's id in the output: its row id in a database, the number of the
// line it starts on in a file, 0 where the output cannot tell (standard output, a device).
std::string putRecords(RecordOutput& output, const forms::Form& form,
                       std::span<const std::vector<std::string>> records,
                       std::vector<std::int64_t>* ids = nullptr);

// Writes one submitted record (with the CSV header in front when its file is empty).
// Returns "" or the words of the failed-write box ("The record was not written: ..."); the
// record is then not in the output.
std::string putRecord(RecordOutput& output, const forms::Form& form,
                      const std::vector<std::string>& texts);

// The closing count line of a session: "2 records written to customers.db" ("1 record").
std::string writtenCountLine(int written, std::string_view where);

// Closes the output's file or database, if open; the records written are already on disk.
void closeRecordOutput(RecordOutput& output);

}  // namespace kit
