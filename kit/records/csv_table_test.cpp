/*
 * Checks readCsv by the cells it yields, the line each row starts on and the problem it reports.
 * Small helpers strip a table down to plain vectors so that whole results compare at once. The
 * last test feeds the output of csvLine back into readCsv, so the writer and the reader must
 * change together.
 */
#include "kit/records/csv_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/records/text_formats.h"

namespace kit {
namespace {

std::vector<std::vector<std::string>> cellsOf(const CsvTable& table) {
    std::vector<std::vector<std::string>> cells;
    for (const CsvRow& row : table.rows) cells.push_back(row.cells);
    return cells;
}

std::vector<int> linesOf(const CsvTable& table) {
    std::vector<int> lines;
    for (const CsvRow& row : table.rows) lines.push_back(row.line);
    return lines;
}

TEST(CsvTable, CellsQuotesAndLineEnds) {
    const CsvTable table =
        readCsv("a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\r\n\n\"two\nlines\",,z\nlast");
    EXPECT_FALSE(table.problem);
    EXPECT_EQ(cellsOf(table),
              (std::vector<std::vector<std::string>>{
                  {"a", "b", "c"}, {"x, y", "say \"hi\"", ""}, {"two\nlines", "", "z"}, {"last"}}));
    EXPECT_EQ(linesOf(table), (std::vector<int>{1, 2, 4, 6}));
}

TEST(CsvTable, StopsAtABrokenQuote) {
    const CsvTable open = readCsv("a\r\n\"never closed\r\nmore");
    EXPECT_EQ(open.problem, "line 2: a quoted cell has no closing quote");
    // The row read before the broken one stays in the table; the broken row is not added.
    EXPECT_EQ(cellsOf(open), (std::vector<std::vector<std::string>>{{"a"}}));
    EXPECT_EQ(readCsv("\"a\"b,c").problem, "line 1: text after the closing quote of a cell");
}

// What the one CSV writer writes, the one reader reads back as the same cells.
TEST(CsvTable, ReadsBackTheLinesCsvLineWrites) {
    const std::vector<std::vector<std::string>> rows = {
        {""},
        {"", ""},
        {"a,b", "say \"hi\"", "two\r\nlines", "cr\r", " padded ", "lf\n"},
        {"Caf\xc3\xa9", "\"", ","},
    };
    std::string csv;
    for (const std::vector<std::string>& row : rows) csv += csvLine(row);
    const CsvTable table = readCsv(csv);
    EXPECT_FALSE(table.problem);
    EXPECT_EQ(cellsOf(table), rows);
    // A lone empty cell has to be written as a quoted pair, since the reader skips an empty line.
    EXPECT_EQ(csvLine(rows[0]), "\"\"\r\n");
    EXPECT_EQ(csvLine(rows[1]), ",\r\n");
    EXPECT_EQ(csvLine(rows[3]), "Caf\xc3\xa9,\"\"\"\",\",\"\r\n");
}

}  // namespace
}  // namespace kit
