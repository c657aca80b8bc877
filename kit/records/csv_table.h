// CSV (RFC 4180) read into rows of cells, each row with the line it starts on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// One row of cells and the line it starts on.
struct CsvRow {
    int line = 0;  // from 1
    std::vector<std::string> cells;
};

// The rows of a CSV text, and why it was read no further.
struct CsvTable {
    std::vector<CsvRow> rows;  // empty lines left out
    // Why the reading stopped early: "line 3: a quoted cell has no closing quote".
    std::optional<std::string> problem;
};

// The rows of csv: cells split at commas, lines ended by CR LF or LF, a cell in double
// quotes holding commas, line ends and doubled quotes.
CsvTable readCsv(std::string_view csv);

}  // namespace kit
