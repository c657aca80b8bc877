/*
 * Turns a field table, JSON or CSV, into form field traits and lays them over the fields of a
 * form. readFieldTable first brings either format to the same raw entries of key and cell, then
 * reads each entry's place and traits, gathering problems as text instead of stopping at the
 * first. applyFieldTable matches the entries to fields by row, column and length, copies the
 * traits over, and only then has fieldSetProblems judge names, joins and date parts, since those
 * rules need all the traits in place. Problems of a single entry stay with it until it matches a
 * field; those of the table are reported regardless.
 */
#include "kit/field_table.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "console/ascii.h"
#include "console/cp437.h"
#include "kit/json_document.h"
#include "kit/records/calendar_date.h"
#include "kit/records/csv_table.h"
#include "kit/records/field_names.h"
#include "kit/records/field_value_check.h"
#include "kit/records/text_formats.h"
#include "kit/records/typed_record.h"
#include "kit/records/unicode_text.h"

namespace kit {

namespace {

// A new key has to be added here as well as in specOf: listed() and isFieldTableKey() both search
// this array, so a key left out would be reported as unknown in a form file and would not set
// describesFields.
constexpr std::array<std::string_view, 14> TABLE_KEYS = {
    "name",   "help",    "type",    "min",  "max",  "places",   "decimal_comma",
    "format", "choices", "pattern", "case", "join", "autoskip", "label"};
// The keys of a .DEF's listing, which a form's field table may also hold.
constexpr std::array<std::string_view, 7> LISTING_KEYS = {
    "n", "row", "col", "length", "numeric", "necessary", "default"};
// Inclusive: places may be 0 to 6.
constexpr int MOST_PLACES = 6;
// Counted in bytes of UTF-8, not in characters, so a letter outside ASCII uses up two or more.
constexpr std::size_t PATTERN_LIMIT = 256;

// Other covers JSON null, arrays and objects. Cells from a CSV are Text whatever they hold, which
// is why the readers of numbers and flags accept Text too.
enum class CellKind { Text, Number, Boolean, Other };

// One value in a form that both formats share, so the checks further down need not know where it
// came from; choices are the exception and go back to the JSON value.
struct Cell {
    CellKind kind = CellKind::Text;
    std::string text;                      // the text, the number's digits, "true" or "false"
    std::string shown;                     // as a message shows it
    // Not owned: it points into the document that readFieldTable holds, and is null for a CSV
    // cell.
    const nlohmann::json* json = nullptr;  // the value, in a JSON table
};

// The cells keep the table's order, and a key may occur twice, as with a CSV header that repeats a
// name; Reading::cell then takes the first one that was not empty.
struct RawEntry {
    std::string place;
    std::vector<std::pair<std::string, Cell>> cells;
};

std::string inQuotes(std::string_view text) {
    return jsonString(text);
}

Cell jsonCell(const nlohmann::json& value) {
    // Dumped on one line with non-ASCII characters kept. The replace handler matters: by default
    // dump throws on a string that is not valid UTF-8, and here the value must still be showable
    // in a message.
    const std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A string's text is its bare content, while shown keeps the quotes and escapes of JSON.
    if (value.is_string()) return {CellKind::Text, value.get<std::string>(), shown, &value};
    if (value.is_boolean()) return {CellKind::Boolean, shown, shown, &value};
    if (value.is_number()) return {CellKind::Number, shown, shown, &value};
    return {CellKind::Other, shown, shown, &value};
}

bool listed(std::string_view key) {
    return std::find(TABLE_KEYS.begin(), TABLE_KEYS.end(), key) != TABLE_KEYS.end() ||
           std::find(LISTING_KEYS.begin(), LISTING_KEYS.end(), key) != LISTING_KEYS.end();
}

// One entry being read: its cells, and where its problems go ("at" before each).
struct Reading {
    // The start of each message, ending in ": ", such as "FORM.fields.json: record 2: ".
    const std::string at;
    const RawEntry& raw;
    // Refers to the list of the entry being filled, so that entry must stay where it is for as
    // long as the Reading is used.
    std::vector<std::string>& problems;

    // Null means the key was not given, which callers treat as "keep the default" and not as a
    // fault.
    const Cell* cell(std::string_view key) const {
        for (const auto& [name, cell] : raw.cells) {
            if (name == key) return &cell;
        }
        return nullptr;
    }
    void problem(std::string text) const { problems.push_back(at + std::move(text)); }
};

// Takes a JSON number or its digits as text, since a CSV has only text. The range is that of a
// signed 16-bit integer: 32767 passes, 32768 gives nothing. The caller words the problem.
std::optional<int> wholeNumber(const Cell& cell) {
    if (cell.kind != CellKind::Text && cell.kind != CellKind::Number) return std::nullopt;
    const std::optional<std::int64_t> value = integerOf(cell.text);
    if (!value || *value < -32768 || *value > 32767) return std::nullopt;
    return static_cast<int>(*value);
}

// Letter case does not matter, so "YES" is lowered to "yes" and gives true. A JSON number 1 or 0
// works as well, because its digits are the cell's text.
std::optional<bool> flag(const Cell& cell) {
    if (cell.kind == CellKind::Other) return std::nullopt;
    std::string text = cell.text;
    for (char& c : text) c = console::lowerAscii(c);
    if (text == "true" || text == "yes" || text == "1") return true;
    if (text == "false" || text == "no" || text == "0") return false;
    return std::nullopt;
}

// A text of one line: UTF-8 without the characters no record holds.
std::optional<std::string> lineOf(const Reading& r, std::string_view key) {
    const Cell* cell = r.cell(key);
    if (cell == nullptr) return std::nullopt;
    // A JSON number or boolean is refused here, not converted: a name given as 5 is a problem,
    // while "5" goes on to the next checks.
    if (cell->kind != CellKind::Text) {
        r.problem(std::string(key) + " " + cell->shown + " is not a text");
        return std::nullopt;
    }
    const auto codePoints = codePointsOf(cell->text);
    if (!codePoints) {
        r.problem(std::string(key) + " is not UTF-8");
        return std::nullopt;
    }
    // Stops at the first excluded character, so a text yields one problem at most.
    for (const char32_t c : *codePoints) {
        if (const auto category = excludedCategory(c)) {
            r.problem(std::string(key) + " " + cell->shown + " holds " + codePointName(c) + ", " +
                      std::string(*category));
            return std::nullopt;
        }
    }
    // Normalised last, so that names, joins and the like can be compared as plain strings however
    // their accents were typed.
    return nfc(cell->text);
}

// Gives nothing both for a key not given and for a bad value; only the latter leaves a problem.
// Callers turn either into false.
std::optional<bool> flagOf(const Reading& r, std::string_view key) {
    const Cell* cell = r.cell(key);
    if (cell == nullptr) return std::nullopt;
    const std::optional<bool> value = flag(*cell);
    if (!value) r.problem(std::string(key) + " " + cell->shown + " is not true or false");
    return value;
}

// Reads each item on its own and goes on after a bad one, so one pass names all the faulty
// choices; the good ones are kept in order.
std::vector<forms::Choice> choicesOf(const Reading& r, const Cell& cell) {
    std::vector<forms::Choice> choices;
    if (cell.json == nullptr) {
        r.problem("choices come only from a JSON table");
        return choices;
    }
    if (!cell.json->is_array() || cell.json->empty()) {
        r.problem("choices " + cell.shown + " is not a list of values");
        return choices;
    }
    for (std::size_t i = 0; i < cell.json->size(); ++i) {
        const nlohmann::json& item = (*cell.json)[i];
        forms::Choice choice;
        // Points at the part that must be a text: the item itself, or its "value" member. It is
        // set to null for any object of the wrong shape, so the single test below reports every
        // such case.
        const nlohmann::json* value = &item;
        if (item.is_object()) {
            const bool onlyKnown =
                std::all_of(item.items().begin(), item.items().end(), [](const auto& member) {
                    return member.key() == "value" || member.key() == "text";
                });
            value = item.contains("value") ? &item["value"] : nullptr;
            if (onlyKnown && item.contains("text") && item["text"].is_string()) {
                choice.text = nfc(item["text"].get<std::string>());
            } else if (!onlyKnown || item.contains("text")) {
                // An object with an unknown member, or with a "text" that is not a string, is
                // refused whole, even when its "value" is good.
                value = nullptr;
            }
        }
        // A value that is only white space counts as missing, and so does one that is not UTF-8,
        // as it is replaced by an empty text before trimming.
        if (value == nullptr || !value->is_string() ||
            trimmedWhiteSpace(codePointsOf(value->get<std::string>()).value_or(std::u32string()))
                .empty()) {
            // Numbered by position in the list, from 1, with refused items counted too.
            r.problem("choice " + std::to_string(i + 1) +
                      " is not a text or an object {\"value\":..., \"text\":...}");
            continue;
        }
        choice.value = nfc(value->get<std::string>());
        // Compared after normalising, and by value alone: two choices may share a display text.
        const bool twice = std::any_of(choices.begin(), choices.end(), [&](const forms::Choice& c) {
            return c.value == choice.value;
        });
        if (twice) r.problem("choice " + inQuotes(choice.value) + " twice");
        choices.push_back(std::move(choice));
    }
    return choices;
}

// A limit of the field's type, or nothing (with the problem said).
std::optional<forms::Limit> limitOf(const Reading& r, std::string_view key,
                                    const forms::FieldTraits& traits) {
    const Cell* cell = r.cell(key);
    if (cell == nullptr) return std::nullopt;
    const std::string name(key);
    if (cell->kind != CellKind::Text && cell->kind != CellKind::Number) {
        r.problem(name + " " + cell->shown + " is not a number or a date");
        return std::nullopt;
    }
    // Relies on type and places being settled in traits already; the same "1.5" is read
    // differently for an integer and for a decimal.
    switch (traits.type) {
        case forms::FieldType::Integer:
            if (const auto value = integerOf(cell->text)) return forms::Limit{false, *value};
            r.problem(name + " " + cell->shown + " is not a whole number");
            return std::nullopt;
        case forms::FieldType::Decimal:
            // The limit is kept as an integer scaled by the field's places, so it has meaning only
            // together with traits.places.
            if (const auto value = minorUnitsOf(cell->text, traits.places, false)) {
                return forms::Limit{false, *value};
            }
            r.problem(name + " " + cell->shown + " is not a number with at most " +
                      std::to_string(traits.places) + " decimals");
            return std::nullopt;
        case forms::FieldType::Date:
            // The first member marks a limit that moves with the current date; the 0 beside it is
            // a filler and must not be compared.
            if (cell->text == "today") return forms::Limit{true, 0};
            if (const auto value = isoDateOf(cell->text)) return forms::Limit{false, *value};
            r.problem(name + " " + cell->shown + " is not a date as YYYY-MM-DD, nor today");
            return std::nullopt;
        default:
            r.problem(name + " is for integer, decimal and date fields, not " +
                      forms::typeName(traits.type));
            return std::nullopt;
    }
}

// Says that a key does not go with the field's type.
void notFor(const Reading& r, std::string_view key, const char* types,
            const forms::FieldTraits& traits) {
    // Silent when the key is absent, so it can be called for any key that the type does not use.
    if (r.cell(key) != nullptr) {
        r.problem(std::string(key) + " is for " + types + " fields, not " +
                  forms::typeName(traits.type));
    }
}

// The order matters: type comes before the keys that depend on it, and places before min and max.
// A value that is refused leaves its trait at the default and reading goes on, so a bad type means
// the later keys are checked against the default type.
forms::FieldTraits specOf(const Reading& r) {
    forms::FieldTraits traits;
    // Marks the field as described by an entry; applyFieldTable uses it to notice a second entry
    // for the same field.
    traits.given = true;
    if (auto name = lineOf(r, "name")) {
        if (!isFieldName(*name)) {
            r.problem("name " + inQuotes(*name) +
                      " is not a name: letters, digits and _, not starting with a digit");
        } else if (isReservedName(*name)) {
            r.problem("name " + inQuotes(*name) + " is the store's own column");
        } else {
            traits.name = std::move(*name);
        }
    }
    if (auto label = lineOf(r, "label")) traits.label = std::move(*label);
    if (auto help = lineOf(r, "help")) traits.help = std::move(*help);
    if (auto type = lineOf(r, "type")) {
        if (const auto named = forms::typeNamed(*type)) {
            traits.type = *named;
            // Kept apart from type because a default type must not count as a statement: only a
            // given type is compared with the numeric flag or refused on a joined part.
            traits.typeGiven = true;
        } else {
            r.problem("type " + inQuotes(*type) +
                      " is not one of text, integer, decimal, date, choice, email, tel");
        }
    }
    const bool decimal = traits.type == forms::FieldType::Decimal;
    if (const Cell* places = r.cell("places"); places != nullptr && decimal) {
        const std::optional<int> value = wholeNumber(*places);
        if (!value || *value < 0 || *value > MOST_PLACES) {
            r.problem("places " + places->shown + " is not a whole number from 0 to " +
                      std::to_string(MOST_PLACES));
        } else {
            traits.places = *value;
        }
    }
    if (decimal) {
        traits.decimalComma = flagOf(r, "decimal_comma").value_or(false);
    } else {
        notFor(r, "places", "decimal", traits);
        notFor(r, "decimal_comma", "decimal", traits);
    }
    if (traits.type == forms::FieldType::Date) {
        if (auto format = lineOf(r, "format")) {
            if (dateFormatOf(*format)) {
                traits.format = std::move(*format);
            } else {
                r.problem("format " + inQuotes(*format) +
                          " is not a date format: DD, MM and YYYY once each, such as DD.MM.YYYY");
            }
        }
    } else {
        notFor(r, "format", "date", traits);
    }
    traits.min = limitOf(r, "min", traits);
    traits.max = limitOf(r, "max", traits);
    // A limit of today has no fixed value to compare, so the pair is checked only when both are
    // fixed: min 10 with max 5 is a problem, min today with any max is not. Equal limits are
    // allowed.
    if (traits.min && traits.max && !traits.min->today && !traits.max->today &&
        traits.min->value > traits.max->value) {
        r.problem("min is more than max");
    }
    if (const Cell* choices = r.cell("choices")) {
        if (traits.type == forms::FieldType::Choice) {
            traits.choices = choicesOf(r, *choices);
        } else {
            notFor(r, "choices", "choice", traits);
        }
    } else if (traits.type == forms::FieldType::Choice) {
        r.problem("a choice field needs choices");
    }
    if (auto pattern = lineOf(r, "pattern")) {
        // The size is tested first, so an overlong pattern is not handed to patternProblem at all.
        if (pattern->size() > PATTERN_LIMIT) {
            r.problem("pattern of " + std::to_string(pattern->size()) + " bytes, more than " +
                      std::to_string(PATTERN_LIMIT));
        } else if (const auto fault = patternProblem(*pattern)) {
            r.problem("pattern " + inQuotes(*pattern) + " is not a regular expression: " + *fault);
        } else {
            traits.pattern = std::move(*pattern);
        }
    }
    if (auto letterCase = lineOf(r, "case")) {
        if (*letterCase == "upper") {
            traits.letterCase = forms::LetterCase::Upper;
        } else if (*letterCase == "lower") {
            traits.letterCase = forms::LetterCase::Lower;
        } else {
            r.problem("case " + inQuotes(*letterCase) + " is not upper or lower");
        }
    }
    if (auto join = lineOf(r, "join")) traits.join = std::move(*join);
    traits.autoskip = flagOf(r, "autoskip").value_or(false);
    return traits;
}

// A table that cannot be read gives no entries. Its problem is added only for a form file; for a
// define table this stays quiet, as that table's other rules are applied elsewhere.
std::vector<RawEntry> jsonEntries(std::string_view table, const std::string& prefix,
                                  FieldTableUse use, std::vector<std::string>& problems,
                                  nlohmann::json& document) {
    std::vector<RawEntry> entries;
    JsonDocument read = readJsonDocument(table);
    if (read.problem) {
        if (use == FieldTableUse::FormFile) problems.push_back(prefix + *read.problem);
        return entries;
    }
    // Must happen before any cell is made: the cells point into document, which belongs to the
    // caller and outlives the entries.
    document = std::move(read.value);
    if (!document.is_array()) {
        if (use == FieldTableUse::FormFile)
            problems.push_back(prefix + "not a JSON array of fields");
        return entries;
    }
    for (std::size_t i = 0; i < document.size(); ++i) {
        // The number is the position in the array, so elements that are not objects are counted
        // though they give no entry.
        RawEntry entry{"record " + std::to_string(i + 1), {}};
        const nlohmann::json& object = document[i];
        if (!object.is_object()) {
            if (use == FieldTableUse::FormFile) {
                problems.push_back(prefix + entry.place + ": not a JSON object");
            }
            continue;
        }
        for (const auto& member : object.items()) {
            entry.cells.push_back({member.key(), jsonCell(member.value())});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<RawEntry> csvEntries(std::string_view table) {
    std::vector<RawEntry> entries;
    const CsvTable csv = readCsv(table);
    if (csv.rows.empty()) return entries;
    const CsvRow& header = csv.rows.front();
    // Row 0 is the header, so a table with a header alone gives no entries.
    for (std::size_t r = 1; r < csv.rows.size(); ++r) {
        const CsvRow& row = csv.rows[r];
        if (row.cells.size() != header.cells.size()) continue;  // define names it
        RawEntry entry{"line " + std::to_string(row.line), {}};
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            // An empty cell is a key not given, as an absent column is.
            if (row.cells[c].empty()) continue;
            entry.cells.push_back(
                {header.cells[c], {CellKind::Text, row.cells[c], inQuotes(row.cells[c]), nullptr}});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

std::string fieldTableFileName(std::string_view baseName) {
    return std::string(baseName) + ".fields.json";
}

bool isFieldTableKey(std::string_view key) {
    return std::find(TABLE_KEYS.begin(), TABLE_KEYS.end(), key) != TABLE_KEYS.end();
}

FieldTable readFieldTable(std::string_view table, std::string_view tableName, bool json,
                          FieldTableUse use) {
    const std::string prefix = std::string(tableName) + ": ";
    FieldTable result;
    // Stays alive, unchanged, until the loop below is done, since the cells of the entries point
    // into it.
    nlohmann::json document;
    const std::vector<RawEntry> entries =
        json ? jsonEntries(table, prefix, use, result.problems, document) : csvEntries(table);
    for (const RawEntry& raw : entries) {
        FieldTableEntry entry;
        const Reading r{prefix + raw.place + ": ", raw, entry.problems};
        entry.place = raw.place;
        for (const auto& [key, cell] : raw.cells) {
            // "label" is a field table key but also a column of the plain listing, so it does not
            // show by itself that the table describes fields.
            if (key != "label" && isFieldTableKey(key)) result.describesFields = true;
            if (use == FieldTableUse::FormFile && !listed(key)) {
                r.problem("unknown key " + inQuotes(key));
            }
        }
        // Sets one of row, col and length, leaving it empty when the key is missing or bad. In a
        // form file that goes to the table's problems, because the entry's own list is passed on
        // only after a match, which such an entry can never have.
        const auto place = [&](std::string_view key, std::optional<int>& value) {
            const Cell* cell = r.cell(key);
            if (cell != nullptr) value = wholeNumber(*cell);
            if (use != FieldTableUse::FormFile) return;
            // An entry that cannot match a field is the table's problem.
            const std::string at = prefix + raw.place + ": ";
            if (cell == nullptr) {
                result.problems.push_back(at + "missing key " + inQuotes(key));
            } else if (!value) {
                result.problems.push_back(at + std::string(key) + " " + cell->shown +
                                          " is not a whole number from -32768 to 32767");
            }
        };
        place("row", entry.row);
        place("col", entry.col);
        place("length", entry.length);
        entry.traits = specOf(r);
        // Moved only here, after the last use of r, which writes into this entry's problems.
        result.entries.push_back(std::move(entry));
    }
    return result;
}

std::vector<std::string> fieldSetProblems(const std::vector<forms::Field>& fields,
                                          const std::vector<std::string>& places,
                                          std::string_view tableName) {
    std::vector<std::string> problems;
    const auto at = [&](std::size_t i) {
        // Falls back to "field" when places is shorter than fields.
        return std::string(tableName) + ": " + (i < places.size() ? places[i] : "field") + ": ";
    };
    // For each field, how many later fields join it; the field itself is not counted.
    std::vector<std::size_t> parts(fields.size(), 0);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const forms::FieldTraits& traits = fields[i].traits;
        if (!traits.name.empty()) {
            // Looks back only, so of two equal names the later one is reported, once, with the
            // place of the earlier. "Total" and "TOTAL" count as the same.
            for (std::size_t j = 0; j < i; ++j) {
                if (console::equalIgnoringAsciiCase(fields[j].traits.name, traits.name)) {
                    problems.push_back(at(i) + "name " + inQuotes(traits.name) + " is taken by " +
                                       (j < places.size() ? places[j] : "another field"));
                    break;
                }
            }
        }
        if (traits.join.empty()) continue;
        bool earlier = false;
        for (std::size_t j = 0; j < i; ++j)
            earlier = earlier || recordName(fields[j]) == traits.join;
        if (!earlier) {
            problems.push_back(at(i) + "join " + inQuotes(traits.join) + " names no earlier field");
        } else if (traits.typeGiven) {
            problems.push_back(at(i) + "a part that joins another takes the type of the first");
        } else {
            // Counted at the head that joinHead finds, and reached only when an earlier field
            // bears the joined name.
            ++parts[joinHead(fields, i)];
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A count of 0 is a date in a single field, 2 is a head with two parts, three fields in
        // all. With a count of 1 the message says "a date in 2 parts".
        if (fields[i].traits.type == forms::FieldType::Date && parts[i] != 0 && parts[i] != 2) {
            problems.push_back(at(i) + "a date in " + std::to_string(parts[i] + 1) +
                               " parts; it takes one field or three (day, month and year)");
        }
    }
    return problems;
}

FieldTableMatch applyFieldTable(std::vector<forms::Field>& fields, const FieldTable& table,
                                std::string_view tableName, std::string_view definitionsName) {
    FieldTableMatch match{table.problems, {}};
    const std::string prefix = std::string(tableName) + ": ";
    std::vector<std::string> places(fields.size());
    for (const FieldTableEntry& entry : table.entries) {
        // All three numbers must agree. An empty optional never equals a number, so an entry
        // without one of them matches nothing.
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const forms::Field& f) {
            return entry.row == f.row && entry.col == f.col && entry.length == f.length;
        });
        const std::string at = prefix + entry.place + ": ";
        if (field == fields.end()) {
            // Without all three numbers there is no place to name, and for a form file
            // readFieldTable has already reported the missing one.
            if (entry.row && entry.col && entry.length) {
                match.warnings.push_back(
                    at + "matches no field of " + std::string(definitionsName) + " (row " +
                    std::to_string(*entry.row) + ", column " + std::to_string(*entry.col) +
                    ", length " + std::to_string(*entry.length) + "); it is left out");
            }
            continue;
        }
        const auto index = static_cast<std::size_t>(field - fields.begin());
        // The first entry wins: a second one for the same field is reported with the place of the
        // first, and its traits and own problems are dropped.
        if (field->traits.given) {
            match.problems.push_back(at + "describes the same field as " + places[index]);
            continue;
        }
        // Replaces the traits as a whole, given included, so nothing held there before remains.
        field->traits = entry.traits;
        places[index] = entry.place;
        match.problems.insert(match.problems.end(), entry.problems.begin(), entry.problems.end());
        const bool numericType = entry.traits.type == forms::FieldType::Integer ||
                                 entry.traits.type == forms::FieldType::Decimal;
        // Only a warning, and field->numeric is left as it is.
        if (entry.traits.typeGiven && numericType != field->numeric) {
            match.warnings.push_back(at + "type " + forms::typeName(entry.traits.type) + ", but " +
                                     std::string(definitionsName) + " has the field as " +
                                     (field->numeric ? "numeric" : "not numeric") +
                                     "; the type governs the keys");
        }
    }
    // Runs after the loop because a join or a repeated name can only be judged once every field
    // has its traits.
    for (std::string& problem : fieldSetProblems(fields, places, tableName)) {
        match.problems.push_back(std::move(problem));
    }
    // A default the field would refuse (a part of a joined value is checked with the rest).
    const DateNumber now = today();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const forms::Field& field = fields[i];
        // True when some other field joins this one, which makes it the head of a joined value.
        // The index comes from the element's address, so f has to be taken by reference.
        const bool joined = std::any_of(fields.begin(), fields.end(), [&](const forms::Field& f) {
            return !f.traits.join.empty() &&
                   joinHead(fields, static_cast<std::size_t>(&f - fields.data())) == i;
        });
        // Leaves out fields without an entry, both ends of a join, whose single default is only a
        // piece of the value, and fields with no default.
        if (!field.traits.given || !field.traits.join.empty() || joined ||
            field.defaultValue.empty()) {
            continue;
        }
        // All defaults are checked against the one date taken before the loop, so a run across
        // midnight cannot judge two fields by different days.
        const ValueCheck checked =
            checkValue(field, console::cp437ToUtf8(field.defaultValue), field.length, now);
        if (checked.refusal) {
            match.warnings.push_back(prefix + places[i] + ": the default value of " +
                                     std::string(definitionsName) +
                                     " is refused: " + *checked.refusal);
        }
    }
    return match;
}

}  // namespace kit
