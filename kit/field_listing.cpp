/*
 * Lists a form's fields as an aligned table, as JSON or as CSV. Each format starts from
 * definitionRow, which gives a field's basic columns as typed values; the table adds a name and a
 * type before the label, while JSON and CSV, when typed is set, add what tableKeys finds. Only at
 * the end do tableText, dataText and jsonValue turn the values into text. Headings and cells are
 * paired by position alone, so definitionRow must keep the order of FIELD_COLUMN_NAMES.
 */
#include "kit/field_listing.h"

#include <algorithm>
#include <variant>

#include "console/cp437.h"
#include "kit/records/calendar_date.h"
#include "kit/records/field_names.h"
#include "kit/records/field_value_check.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

// JSON text written as it is (a list of choices); CSV leaves it out.
struct JsonText {
    // A type of its own, so that jsonValue can tell finished JSON from a text it still has to
    // quote.
    std::string text;
};

// One value of a listing: a number, a flag, a UTF-8 text or JSON; each format writes it its
// way.
using Value = std::variant<std::int64_t, bool, std::string, JsonText>;

// One field as the listing's row: its (column, value) pairs in column order.
using Row = std::vector<std::pair<std::string_view, Value>>;

Row definitionRow(const forms::Field& f) {
    // The default is converted from CP437 here because the texts in a Value are UTF-8.
    return {{"n", std::int64_t{f.number}}, {"row", std::int64_t{f.row}},
            {"col", std::int64_t{f.col}},  {"length", std::int64_t{f.length}},
            {"numeric", f.numeric},        {"necessary", f.necessary},
            {"label", labelText(f)},       {"default", console::cp437ToUtf8(f.defaultValue)}};
}

// A limit as the field table writes it: dates and decimals as texts, integers as numbers.
Value limitValue(const forms::FieldTraits& traits, const forms::Limit& limit) {
    if (traits.type == forms::FieldType::Date) {
        // With the today flag set, the limit's value is not read.
        return limit.today ? std::string("today") : isoText(limit.value);
    }
    // The places go along because the stored value is formatted with the field's own number of
    // decimals.
    if (traits.type == forms::FieldType::Decimal) return decimalText(limit.value, traits.places);
    return limit.value;
}

std::string choicesJson(const std::vector<forms::Choice>& choices) {
    std::string out = "[";
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) out += ",";
        const forms::Choice& choice = choices[i];
        // A choice without a text of its own is a bare string, one with a text an object:
        // ["N",{"value":"Y","text":"Yes"}].
        out += choice.text.empty() ? jsonString(choice.value)
                                   : "{\"value\":" + jsonString(choice.value) +
                                         ",\"text\":" + jsonString(choice.text) + "}";
    }
    return out + "]";
}

// The keys the field's table entry gives, in the table's order.
Row tableKeys(const forms::Field& field) {
    const forms::FieldTraits& traits = field.traits;
    Row keys;
    // A key that isn't set is left out rather than added empty, so rows of different fields can
    // have different lengths and must be searched by key, not by position.
    if (!traits.name.empty()) keys.emplace_back("name", traits.name);
    if (traits.typeGiven) keys.emplace_back("type", std::string(forms::typeName(traits.type)));
    if (!traits.help.empty()) keys.emplace_back("help", traits.help);
    if (traits.min) keys.emplace_back("min", limitValue(traits, *traits.min));
    if (traits.max) keys.emplace_back("max", limitValue(traits, *traits.max));
    if (traits.type == forms::FieldType::Decimal) {
        // Written for every decimal field, even when it is 0, unlike the optional keys around it.
        keys.emplace_back("places", std::int64_t{traits.places});
        if (traits.decimalComma) keys.emplace_back("decimal_comma", true);
    }
    if (!traits.format.empty()) keys.emplace_back("format", traits.format);
    if (!traits.choices.empty())
        keys.emplace_back("choices", JsonText{choicesJson(traits.choices)});
    if (!traits.pattern.empty()) keys.emplace_back("pattern", traits.pattern);
    if (traits.letterCase != forms::LetterCase::AsTyped) {
        keys.emplace_back(
            "case", std::string(traits.letterCase == forms::LetterCase::Upper ? "upper" : "lower"));
    }
    if (!traits.join.empty()) keys.emplace_back("join", traits.join);
    if (traits.autoskip) keys.emplace_back("autoskip", true);
    return keys;
}

// The value as the aligned table shows it: flags as yes or no.
std::string tableText(const Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "yes" : "no";
    if (const auto* json = std::get_if<JsonText>(&value)) return json->text;
    // Only a text can be left by now; std::get would throw for another kind, so a new alternative
    // of Value needs its own test above.
    return std::get<std::string>(value);
}

// The value as JSON writes it, and as a CSV cell holds it: flags as true or false.
std::string dataText(const Value& value) {
    // Only flags differ from the aligned table; the other kinds are written as tableText writes
    // them.
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    return tableText(value);
}

std::string jsonValue(const Value& value) {
    // Only texts are quoted. Quoting a JsonText as well would turn the list of choices into one
    // long string.
    if (const std::string* text = std::get_if<std::string>(&value)) return jsonString(*text);
    return dataText(value);
}

}  // namespace

std::string fieldsTable(const std::vector<forms::Field>& fields) {
    std::vector<Row> rows;
    for (const forms::Field& field : fields) {
        Row row = definitionRow(field);
        // The place is found by the column's number, which holds only while the row is as
        // definitionRow made it. The insertion below makes this iterator invalid.
        const auto label = row.begin() + static_cast<std::ptrdiff_t>(FieldColumn::Label);
        // A field without a table entry shows "-" as its type.
        row.insert(
            label,
            {{"name", recordName(field)},
             {"type", std::string(field.traits.given ? forms::typeName(field.traits.type) : "-")}});
        rows.push_back(std::move(row));
    }
    std::vector<std::string_view> names(FIELD_COLUMN_NAMES.begin(), FIELD_COLUMN_NAMES.end());
    // The same insertion as in the rows above; the two must change together or the headings stand
    // over the wrong cells.
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(FieldColumn::Label), {"name", "type"});
    const std::size_t columns = names.size();
    // The headings are the first line, so they count towards the widths, and a form without fields
    // still gets them.
    std::vector<std::vector<std::string>> lines(
        1, std::vector<std::string>(names.begin(), names.end()));
    for (const Row& row : rows) {
        std::vector<std::string>& cells = lines.emplace_back();
        for (const auto& [column, value] : row) cells.push_back(tableText(value));
    }
    // The numbers stand to the right.
    std::vector<bool> rightAligned(columns, false);
    // The first row speaks for all, since a column holds the same kind of value in each row. The
    // test for no rows keeps front() from being called on an empty vector.
    for (std::size_t c = 0; c < columns && !rows.empty(); ++c) {
        rightAligned[c] = std::holds_alternative<std::int64_t>(rows.front()[c].second);
    }
    std::vector<std::size_t> widths(columns, 0);
    for (const auto& cells : lines) {
        for (std::size_t c = 0; c < columns; ++c) {
            // Widths are measured in cells, not bytes: an "é" takes two bytes in UTF-8 but one
            // column on the screen.
            widths[c] = std::max(widths[c], console::utf8Cells(cells[c]));
        }
    }
    std::string out;
    for (const auto& cells : lines) {
        std::string line;
        for (std::size_t c = 0; c < columns; ++c) {
            // The width is the largest of these same counts, so the unsigned subtraction can't go
            // below zero.
            const std::string padding(widths[c] - console::utf8Cells(cells[c]), ' ');
            if (c > 0) line += "  ";
            line += rightAligned[c] ? padding + cells[c] : cells[c] + padding;
        }
        // Drops the padding after the last column. On a line of blanks only, npos + 1 is 0 and the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string fieldsJson(const std::vector<forms::Field>& fields, bool typed) {
    // Without this an empty list would come out as two brackets on separate lines.
    if (fields.empty()) return "[]\n";
    std::string out = "[\n";
    for (std::size_t r = 0; r < fields.size(); ++r) {
        Row row = definitionRow(fields[r]);
        if (typed) {
            const Row keys = tableKeys(fields[r]);
            // The extra keys follow the basic columns, and each object has only those its own
            // field gives.
            row.insert(row.end(), keys.begin(), keys.end());
        }
        out += "  {";
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += ',';
            out += jsonString(row[c].first) + ":" + jsonValue(row[c].second);
        }
        // JSON allows no comma after the last element, so the last object ends without one.
        out += r + 1 == fields.size() ? "}\n" : "},\n";
    }
    out += "]\n";
    return out;
}

std::string fieldsCsv(const std::vector<forms::Field>& fields, bool typed) {
    std::vector<std::string> cells(FIELD_COLUMN_NAMES.begin(), FIELD_COLUMN_NAMES.end());
    if (typed)
        cells.insert(cells.end(), FIELD_TABLE_CSV_COLUMNS.begin(), FIELD_TABLE_CSV_COLUMNS.end());
    std::string out = csvLine(cells);
    for (const forms::Field& field : fields) {
        // The vector held the headings or the field before, so it is emptied for each line.
        cells.clear();
        for (const auto& [column, value] : definitionRow(field)) cells.push_back(dataText(value));
        if (typed) {
            const Row keys = tableKeys(field);
            // Every CSV line needs the same columns, so the fixed list is walked and each column
            // looked up among the field's keys. A key not given leaves an empty cell, and a key
            // outside the list is not written.
            for (const std::string_view column : FIELD_TABLE_CSV_COLUMNS) {
                const auto given = std::find_if(
                    keys.begin(), keys.end(), [&](const auto& key) { return key.first == column; });
                cells.push_back(given == keys.end() ? std::string() : dataText(given->second));
            }
        }
        out += csvLine(cells);
    }
    return out;
}

}  // namespace kit
