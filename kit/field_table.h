// A form's field table: what FORM.fields.json (and a define table with the same keys) says
// of each field beyond the .DEF, read with every problem named by its entry and key, and
// the fields' rules together (names unique, joins to earlier fields).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// The name of a form's field table: "sub/FORM.fields.json" for the base name "sub/FORM".
std::string fieldTableFileName(std::string_view baseName);

// One entry of the table: where it stands and what it says.
struct FieldTableEntry {
    std::string place;  // "record 3" (JSON), "line 4" (CSV)
    std::optional<int> row, col, length;
    forms::FieldTraits traits;
    // Its problems, each a whole line: 'FORM.fields.json: record 2: type "money" is not one
    // of text, integer, decimal, date, choice, email, tel'.
    std::vector<std::string> problems;
};

struct FieldTable {
    std::vector<FieldTableEntry> entries;  // in the table's order
    std::vector<std::string> problems;     // of the whole table ("not JSON")
    bool describesFields = false;          // an entry holds a key beyond those of a .DEF's listing
};

enum class FieldTableUse {
    DefineTable,  // a table of define, whose other rules readDefinitionsTable applies
    FormFile,     // FORM.fields.json: also not JSON, unknown keys, places not given
};

// The entries of a table (JSON, or CSV with a header line) named tableName in the problems.
FieldTable readFieldTable(std::string_view table, std::string_view tableName, bool json,
                          FieldTableUse use);

// True for a key a field table adds to a listing of the .DEF ("name", "type", ...).
bool isFieldTableKey(std::string_view key);

// What matching a table's entries to a form's fields found.
struct FieldTableMatch {
    std::vector<std::string> problems;
    // An entry that matches no field (it is left out), a type that disagrees with the .DEF's
    // numeric flag (the type governs), a default the field refuses.
    std::vector<std::string> warnings;
};

// Gives each field the traits of the entry with its row, column and length, then checks the
// fields together (fieldSetProblems). The problems are the table's, those of the entries that
// match a field, and those of the fields together; an entry that matches none is left out.
FieldTableMatch applyFieldTable(std::vector<forms::Field>& fields, const FieldTable& table,
                                std::string_view tableName, std::string_view definitionsName);

// The problems of the fields together, each at places[i] of field i ("record 2"): a name
// twice, a join that names no earlier field, a part of a date that is not in three parts.
std::vector<std::string> fieldSetProblems(const std::vector<forms::Field>& fields,
                                          const std::vector<std::string>& places,
                                          std::string_view tableName);

}  // namespace kit
