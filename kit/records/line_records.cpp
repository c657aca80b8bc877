#include "kit/records/line_records.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "kit/records/csv_table.h"

namespace kit {

namespace {

// A JSON value as a record's text: a string as it is, null as empty, another as JSON.
std::string textOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

Failure readJsonLines(std::string_view text, const std::vector<std::string>& labels,
                      const RecordVisitor& visit) {
    // Only the keys of one flat object are kept: nothing nested is built up.
    const auto flat = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        return depth <= 1;
    };
    std::int64_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const nlohmann::json object = nlohmann::json::parse(line, flat, false);
        if (!object.is_object()) {
            return "line " + std::to_string(number) + ": not a JSON object of a record";
        }
        Record record;
        for (const std::string& label : labels) {
            const auto found = object.find(label);
            record.values.push_back(found == object.end() ? std::string() : textOf(*found));
        }
        if (!visit({number}, record)) break;
    }
    return std::nullopt;
}

Failure readCsvRecords(std::string_view text, const std::vector<std::string>& labels,
                       const RecordVisitor& visit) {
    const CsvTable table = readCsv(text);
    if (table.rows.empty()) return table.problem;
    // Each label's column in the header.
    const std::vector<std::string>& header = table.rows[0].cells;
    std::vector<std::size_t> columns;
    for (const std::string& label : labels) {
        std::size_t column = 0;
        while (column < header.size() && header[column] != label) ++column;
        columns.push_back(column);
    }
    for (std::size_t i = 1; i < table.rows.size(); ++i) {
        const std::vector<std::string>& cells = table.rows[i].cells;
        Record record;
        for (const std::size_t column : columns) {
            record.values.push_back(column < cells.size() ? cells[column] : std::string());
        }
        if (!visit({static_cast<std::int64_t>(i)}, record)) return std::nullopt;
    }
    return table.problem;
}

}  // namespace

Failure readLineRecords(const RecordFile& file, const std::string& path,
                        const std::vector<std::string>& labels, LineFormat format,
                        const RecordVisitor& visit) {
    RecordFileEnds whole;
    if (const int error = readRecordFileEnds(file, path, SIZE_MAX, whole); error != 0) {
        return std::strerror(error);
    }
    if (format == LineFormat::Csv) return readCsvRecords(whole.head, labels, visit);
    return readJsonLines(whole.head, labels, visit);
}

std::string notChangedInPlace(const std::string& path, LineFormat format) {
    const std::string database =
        std::filesystem::path(path).replace_extension(".db").filename().string();
    return std::string("records in ") +
           (format == LineFormat::Csv ? "a CSV file" : "a JSON Lines file") +
           " are not changed in place; key into a database (-o " + database + ") to correct them";
}

}  // namespace kit
