// The field definitions of a form read from a table in the formats scrkit fields prints
// (--csv and --json), as scrkit define takes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/field_record.h"

namespace kit {

// The format of a table: said with --csv or --json, else guessed.
enum class TableFormat {
    Guess,  // JSON when the first byte that is not blank is "[", else CSV
    Csv,
    Json
};

// The format of a table as it is read: the one said, else JSON when its first byte that is not
// blank (after a byte order mark) is "[", else CSV.
TableFormat tableFormatOf(std::string_view table, TableFormat said);

// The table without a UTF-8 byte order mark at its start.
std::string_view withoutByteOrderMark(std::string_view table);

// The records a table holds, or every problem with it.
struct DefinitionsTable {
    std::vector<forms::FieldRecord> records;  // in the table's order; use only without problems
    // Every problem, each a whole line naming the table and the place: "fields.csv: line 4:
    // length 0" (the header is line 1), "fields.json: record 2: missing key \"row\"".
    std::vector<std::string> problems;
    // What scrkit check warns of, named the same way (a default longer than its field).
    std::vector<std::string> warnings;
};

// The records of the table, named tableName in the problems: the columns (CSV) or keys
// (JSON) by name, row, col and length needed, numeric and necessary optional (true/false,
// yes/no, 1/0 in any case; absent or an empty cell false), default optional (UTF-8, each
// character with a CP437 form, at most 80; blank-filled), n and label read and ignored; each
// record then checked by forms::checkDefinitions. A table without a field is refused with
// "no fields; remove <definitionsName> to have none".
DefinitionsTable readDefinitionsTable(std::string_view table, std::string_view tableName,
                                      std::string_view definitionsName,
                                      TableFormat format = TableFormat::Guess);

}  // namespace kit
