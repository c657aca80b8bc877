#include "kit/records/csv_table.h"

namespace kit {

namespace {

// The reading position, with the line it is on.
struct CsvReader {
    std::string_view csv;
    std::size_t at = 0;
    int line = 1;

    bool atEnd() const { return at >= csv.size(); }
    // True at a line end (CR LF or LF), which it then passes.
    bool passLineEnd() {
        if (csv.substr(at, 2) == "\r\n") {
            at += 2;
        } else if (!atEnd() && csv[at] == '\n') {
            ++at;
        } else {
            return false;
        }
        ++line;
        return true;
    }

    // A quoted cell from its opening quote on; false when it has no closing quote.
    bool quotedCell(std::string& cell) {
        ++at;
        while (!atEnd()) {
            const char c = csv[at++];
            if (c == '"' && !atEnd() && csv[at] == '"') {
                cell += '"';
                ++at;
            } else if (c == '"') {
                return true;
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
        }
        return false;
    }

    void plainCell(std::string& cell) {
        while (!atEnd() && csv[at] != ',' && csv[at] != '\n' && csv.substr(at, 2) != "\r\n") {
            cell += csv[at++];
        }
    }
};

}  // namespace

CsvTable readCsv(std::string_view csv) {
    CsvTable table;
    CsvReader reader{csv};
    while (!reader.atEnd()) {
        if (reader.passLineEnd()) continue;  // an empty line
        CsvRow row{reader.line, {}};
        while (true) {
            std::string cell;
            if (!reader.atEnd() && csv[reader.at] == '"') {
                if (!reader.quotedCell(cell)) {
                    table.problem =
                        "line " + std::to_string(row.line) + ": a quoted cell has no closing quote";
                    return table;
                }
                if (!reader.atEnd() && csv[reader.at] != ',' && csv[reader.at] != '\n' &&
                    csv.substr(reader.at, 2) != "\r\n") {
                    table.problem = "line " + std::to_string(reader.line) +
                                    ": text after the closing quote of a cell";
                    return table;
                }
            } else {
                reader.plainCell(cell);
            }
            row.cells.push_back(std::move(cell));
            if (reader.atEnd() || reader.passLineEnd()) break;
            ++reader.at;  // the comma
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace kit
