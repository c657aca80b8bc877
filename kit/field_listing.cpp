#include "kit/field_listing.h"

#include <algorithm>
#include <variant>

#include "console/cp437.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

constexpr std::size_t COLUMNS = FIELD_COLUMN_NAMES.size();

// One value of a listing: a number, a flag or a UTF-8 text; each format writes it its way.
using Value = std::variant<int, bool, std::string>;

// One field as the listing's row: a value for each column, in column order.
using Row = std::array<Value, COLUMNS>;

Row rowOf(const forms::Field& f) {
    return {f.number,
            f.row,
            f.col,
            f.length,
            f.numeric,
            f.necessary,
            console::cp437ToUtf8(f.label),
            console::cp437ToUtf8(f.defaultValue)};
}

std::vector<Row> rowsOf(const std::vector<forms::Field>& fields) {
    std::vector<Row> rows;
    rows.reserve(fields.size());
    for (const forms::Field& field : fields) rows.push_back(rowOf(field));
    return rows;
}

// The value as the aligned table shows it: flags as yes or no.
std::string tableText(const Value& value) {
    if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "yes" : "no";
    return std::get<std::string>(value);
}

// The value as JSON writes it, and as a CSV cell holds it: flags as true or false.
std::string dataText(const Value& value) {
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    return tableText(value);
}

std::string jsonValue(const Value& value) {
    if (const std::string* text = std::get_if<std::string>(&value)) return jsonString(*text);
    return dataText(value);
}

}  // namespace

std::string fieldsTable(const std::vector<forms::Field>& fields) {
    const std::vector<Row> values = rowsOf(fields);
    using Cells = std::array<std::string, COLUMNS>;
    std::vector<Cells> lines(1);
    std::copy(FIELD_COLUMN_NAMES.begin(), FIELD_COLUMN_NAMES.end(), lines[0].begin());
    for (const Row& row : values) {
        Cells& cells = lines.emplace_back();
        std::transform(row.begin(), row.end(), cells.begin(), tableText);
    }
    // The numbers stand to the right.
    std::array<bool, COLUMNS> rightAligned{};
    for (std::size_t c = 0; c < COLUMNS && !values.empty(); ++c) {
        rightAligned[c] = std::holds_alternative<int>(values.front()[c]);
    }
    std::array<std::size_t, COLUMNS> widths{};
    for (const Cells& cells : lines) {
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            widths[c] = std::max(widths[c], console::utf8Cells(cells[c]));
        }
    }
    std::string out;
    for (const Cells& cells : lines) {
        std::string line;
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            const std::string padding(widths[c] - console::utf8Cells(cells[c]), ' ');
            if (c > 0) line += "  ";
            line += rightAligned[c] ? padding + cells[c] : cells[c] + padding;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string fieldsJson(const std::vector<forms::Field>& fields) {
    if (fields.empty()) return "[]\n";
    const std::vector<Row> rows = rowsOf(fields);
    std::string out = "[\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += "  {";
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            if (c > 0) out += ',';
            out += jsonString(FIELD_COLUMN_NAMES[c]) + ":" + jsonValue(rows[r][c]);
        }
        out += r + 1 == rows.size() ? "}\n" : "},\n";
    }
    out += "]\n";
    return out;
}

std::string fieldsCsv(const std::vector<forms::Field>& fields) {
    std::array<std::string, COLUMNS> cells;
    std::copy(FIELD_COLUMN_NAMES.begin(), FIELD_COLUMN_NAMES.end(), cells.begin());
    std::string out = csvLine(cells);
    for (const Row& row : rowsOf(fields)) {
        std::transform(row.begin(), row.end(), cells.begin(), dataText);
        out += csvLine(cells);
    }
    return out;
}

}  // namespace kit
