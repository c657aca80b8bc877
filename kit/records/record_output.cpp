#include "kit/records/record_output.h"

#include <cstring>

#include "console/ascii.h"
#include "console/cp437.h"
#include "console/path_parts.h"
#include "console/popup_box.h"
#include "console/terminal_mode.h"
#include "kit/records/record_check.h"
#include "kit/records/record_file_kind.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

// The last column of the screen, which a box must not pass.
constexpr int LAST_COLUMN = 80;

constexpr std::string_view NOT_WRITTEN = "The record was not written: ";

// A CSV line of CP437 texts, in UTF-8.
std::string cp437CsvLine(const std::vector<std::string>& cp437Fields) {
    std::vector<std::string> cells;
    cells.reserve(cp437Fields.size());
    for (const std::string& field : cp437Fields) cells.push_back(console::cp437ToUtf8(field));
    return csvLine(cells);
}

// A record's texts as it is stored: trailing blanks removed, still CP437.
std::vector<std::string> storedTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> values;
    values.reserve(texts.size());
    for (const std::string& text : texts) values.push_back(console::withoutTrailingBlanks(text));
    return values;
}

// The records as the rows of the table: their stored texts in UTF-8.
std::vector<std::vector<std::string>> databaseRows(
    std::span<const std::vector<std::string>> records) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(records.size());
    for (const std::vector<std::string>& texts : records) {
        std::vector<std::string>& row = rows.emplace_back(storedTexts(texts));
        for (std::string& value : row) value = console::cp437ToUtf8(value);
    }
    return rows;
}

// The records as lines of a flat file, one after another. Each is one line: a control
// byte of a text is a glyph of code page 437, never a line end.
std::string recordLines(const RecordOutput& output, const forms::Form& form,
                        std::span<const std::vector<std::string>> records) {
    std::string lines;
    for (const std::vector<std::string>& texts : records) {
        lines += recordLine(form, storedTexts(texts), output.format == RecordFormat::Csv);
    }
    return lines;
}

// Writes the records; "" or the words of the failure, without the file's name. ids, when
// given, gets each record's id.
std::string writeRecords(RecordOutput& output, const forms::Form& form,
                         std::span<const std::vector<std::string>> records,
                         std::vector<std::int64_t>* ids = nullptr) {
    if (ids != nullptr) ids->clear();
    if (records.empty()) return "";
    if (output.format == RecordFormat::Sqlite) {
        return insertRecords(output.database, databaseRows(records), ids);
    }
    const std::string header =
        output.format == RecordFormat::Csv ? csvHeaderLine(form) : std::string();
    const std::string lines = recordLines(output, form, records);
    // A file: -o FILE, or standard output when records leave as they are submitted.
    if (output.file.fd >= 0) {
        // The file tells, under its lock, whether the header is due.
        std::int64_t firstLine = 0;
        if (const int error = appendRecord(output.file, lines, header, &firstLine); error != 0) {
            return std::strerror(error);
        }
        for (std::size_t i = 0; ids != nullptr && i < records.size(); ++i) {
            ids->push_back(firstLine == 0 ? 0 : firstLine + static_cast<std::int64_t>(i));
        }
    } else {
        // A signal that ends the program writes the kept records once the terminal is back.
        console::holdEndingSignals(true);
        output.kept += (output.written == 0 ? header : std::string()) + lines;
        console::setEndingOutput(output.kept);
        console::holdEndingSignals(false);
        if (ids != nullptr) ids->assign(records.size(), 0);
    }
    return "";
}

// Whether a message box of this text stays on the screen.
bool fitsABox(std::string_view text) {
    const console::BoxColumns box = console::placeBox(static_cast<int>(text.size()));
    return box.left >= 1 && box.right <= LAST_COLUMN;
}

// The failed-write box's words: a database's failure names it by its path, or by its last
// part when the path would take the box past the screen's edge; words still too long for
// the box (a constraint of the table with long names) are cut short with "...".
std::string notWrittenMessage(const RecordOutput& output, const std::string& words) {
    if (output.format != RecordFormat::Sqlite) return std::string(NOT_WRITTEN) + words + ".";
    std::string message = std::string(NOT_WRITTEN) + output.path + ": " + words + ".";
    if (fitsABox(message)) return message;
    message = std::string(NOT_WRITTEN) + std::string(console::pathLastPart(output.path)) + ": " +
              words + ".";
    while (!fitsABox(message)) message.erase(message.size() - 4) += "...";
    return message;
}

}  // namespace

RecordFormat recordFormatForPath(std::string_view path) {
    const std::string_view extension = console::extensionOf(path);
    for (const std::string_view sqlite : {"db", "sqlite", "sqlite3"}) {
        if (console::equalIgnoringAsciiCase(extension, sqlite)) return RecordFormat::Sqlite;
    }
    return console::equalIgnoringAsciiCase(extension, "csv") ? RecordFormat::Csv
                                                             : RecordFormat::JsonLines;
}

std::optional<RecordFormat> recordFormatNamed(std::string_view name) {
    for (std::size_t i = 0; i < std::size(RECORD_FORMAT_NAMES); ++i) {
        if (RECORD_FORMAT_NAMES[i] == name) return static_cast<RecordFormat>(i);
    }
    return std::nullopt;
}

std::string defaultRecordTable(const forms::Form& form) {
    return std::string(console::dosLastPart(form.baseName));
}

std::string recordLine(const forms::Form& form, const std::vector<std::string>& texts, bool csv) {
    if (csv) return cp437CsvLine(texts);
    std::string line = "{";
    for (std::size_t i = 0; i < form.fields.size() && i < texts.size(); ++i) {
        if (i > 0) line += ',';
        line += jsonString(console::cp437ToUtf8(form.fields[i].label));
        line += ':';
        line += jsonString(console::cp437ToUtf8(texts[i]));
    }
    return line + "}\n";
}

std::string csvHeaderLine(const forms::Form& form) {
    std::vector<std::string> labels;
    for (const forms::Field& field : form.fields) labels.push_back(field.label);
    return cp437CsvLine(labels);
}

std::string openRecordOutput(RecordOutput& output, const forms::Form& form, const std::string& path,
                             RecordFormat format, const std::string& table) {
    output.format = format;
    output.toFile = true;
    output.path = path;
    if (format == RecordFormat::Sqlite) {
        std::vector<std::string> labels;
        for (const forms::Field& field : form.fields) {
            labels.push_back(console::cp437ToUtf8(field.label));
        }
        return openRecordDatabase(path, table, labels, output.database);
    }
    if (const int error = openRecordFile(path, output.file); error != 0) {
        return std::strerror(error);
    }
    std::string mismatch =
        checkRecordFileKind(output.file, path, form, format == RecordFormat::Csv);
    if (!mismatch.empty()) closeRecordFile(output.file);
    return mismatch;
}

std::string putRecords(RecordOutput& output, const forms::Form& form,
                       std::span<const std::vector<std::string>> records,
                       std::vector<std::int64_t>* ids) {
    const std::string words = writeRecords(output, form, records, ids);
    if (!words.empty()) {
        return output.format == RecordFormat::Sqlite ? output.path + ": " + words : words;
    }
    output.written += static_cast<int>(records.size());
    return "";
}

std::string putRecord(RecordOutput& output, const forms::Form& form,
                      const std::vector<std::string>& texts) {
    const std::string words = writeRecords(output, form, {&texts, 1});
    if (!words.empty()) return notWrittenMessage(output, words);
    ++output.written;
    return "";
}

std::string writtenCountLine(int written, std::string_view where) {
    return std::to_string(written) + (written == 1 ? " record" : " records") + " written to " +
           std::string(where);
}

void closeRecordOutput(RecordOutput& output) {
    closeRecordFile(output.file);
    closeRecordDatabase(output.database);
}

}  // namespace kit
