#include "kit/records/record_file_kind.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "kit/records/csv_table.h"
#include "kit/records/text_formats.h"
#include "kit/records/typed_record.h"

namespace kit {

namespace {

// Far longer than a header or a record of any form (20 fields of 80 cells).
constexpr std::size_t READ_BACK_LIMIT = 64 * 1024;

// The keys of a JSON object, in the order they stand, met as the text is parsed.
struct TopLevelKeys {
    using json = nlohmann::json;
    std::vector<std::string> keys;
    int depth = 0;

    bool null() { return depth > 0; }
    bool boolean(bool) { return depth > 0; }
    bool number_integer(json::number_integer_t) { return depth > 0; }
    bool number_unsigned(json::number_unsigned_t) { return depth > 0; }
    bool number_float(json::number_float_t, const json::string_t&) { return depth > 0; }
    bool string(json::string_t&) { return depth > 0; }
    bool binary(json::binary_t&) { return depth > 0; }
    bool start_object(std::size_t) {
        ++depth;
        return true;
    }
    bool key(json::string_t& key) {
        if (depth == 1) keys.push_back(key);
        return true;
    }
    bool end_object() {
        --depth;
        return true;
    }
    bool start_array(std::size_t) {
        ++depth;
        return depth > 1;
    }
    bool end_array() {
        --depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }
};

std::optional<std::string> firstDifference(const std::vector<std::string>& labels,
                                           const std::vector<std::string>& found) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i >= found.size() || found[i] != labels[i]) return labels[i];
    }
    if (found.size() > labels.size()) return found[labels.size()];
    return std::nullopt;
}

std::optional<std::string> headerDifference(const std::vector<std::string>& labels,
                                            std::string_view head) {
    // The first line alone: a file that does not start with the header is no table of ours.
    // A header that is not sound CSV (a quote left open) holds no label in its place.
    const std::size_t lineEnd = head.find('\n');
    const CsvTable header =
        readCsv(lineEnd == std::string_view::npos ? head : head.substr(0, lineEnd + 1));
    return firstDifference(
        labels, header.rows.empty() ? std::vector<std::string>() : header.rows.front().cells);
}

std::optional<std::string> lastRecordDifference(const std::vector<std::string>& labels,
                                                const RecordFileEnds& ends) {
    std::string_view rest(ends.tail);
    rest.remove_suffix(1);  // its line end
    const std::size_t lineEnd = rest.rfind('\n');
    // A last line longer than what was read back is no record of a form.
    if (lineEnd == std::string_view::npos && !ends.whole) return firstDifference(labels, {});
    const std::string_view line =
        lineEnd == std::string_view::npos ? rest : rest.substr(lineEnd + 1);
    TopLevelKeys parsed;
    const bool whole = nlohmann::json::sax_parse(line.begin(), line.end(), &parsed);
    const auto difference = firstDifference(labels, parsed.keys);
    // Every key in place but the text broken after them: it breaks after the last.
    if (!difference && !whole) return labels.empty() ? std::string() : labels.back();
    return difference;
}

// Why a file with these ends does not hold records of these keys (or this header).
Failure keysMismatch(const std::vector<std::string>& labels, LineFormat format,
                     const RecordFileEnds& ends) {
    const bool isCsv = format == LineFormat::Csv;
    if (ends.tail.empty()) return std::nullopt;
    if (ends.tail.back() != '\n') return "its last line has no line end (it was cut short)";
    const auto difference =
        isCsv ? headerDifference(labels, ends.head) : lastRecordDifference(labels, ends);
    if (!difference) return std::nullopt;
    return std::string(isCsv ? "its header" : "its last record") +
           " is not this form's (first difference: \"" + *difference + "\")";
}

}  // namespace

Failure recordKindMismatch(const forms::Form& form, LineFormat format, const RecordFileEnds& ends) {
    return keysMismatch(fieldLabels(form), format, ends);
}

Failure checkRecordFileKind(const RecordFile& file, const std::string& path,
                            const forms::Form& form, LineFormat format, bool* labelled) {
    if (!file.regular || file.empty) return std::nullopt;
    RecordFileEnds ends;
    if (const int error = readRecordFileEnds(file, path, READ_BACK_LIMIT, ends); error != 0) {
        return std::strerror(error);
    }
    if (!form.typed) return recordKindMismatch(form, format, ends);
    std::vector<std::string> names;
    for (const RecordColumn& column : recordColumns(form)) names.push_back(column.name);
    Failure byNames = keysMismatch(names, format, ends);
    if (byNames && !recordKindMismatch(form, format, ends)) {
        if (labelled != nullptr) *labelled = true;
        return std::nullopt;
    }
    return byNames;
}

}  // namespace kit
