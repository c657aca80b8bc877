/*
 * Turns the texts of a form's fields into checked column values, and stored records back into
 * field texts. recordColumns groups fields into columns, and both directions walk that same list,
 * so a value's place in a record is its column's place. On the way in, checkRecordColumns joins
 * the parts of each column and checks the result, and storedValueOf types it for a store. On the
 * way out, valueOfStored restores the checked text and fieldTextsOf spreads it over the fields
 * again.
 */
#include "kit/records/typed_record.h"

#include <algorithm>

#include "kit/records/field_names.h"
#include "kit/records/field_value_check.h"
#include "kit/records/record.h"
#include "kit/records/text_formats.h"
#include "kit/records/unicode_text.h"

namespace kit {

namespace {}  // namespace

// Follows join names towards the front, taking the nearest earlier field with that name at each
// step. If field 1 joins field 0 and field 2 joins field 1, then 2 leads to 1 and on to 0. The
// index falls with each step, so the walk ends. i must be a valid index unless fields is empty.
std::size_t joinHead(const std::vector<forms::Field>& fields, std::size_t i) {
    for (std::size_t steps = 0; steps < fields.size() && !fields[i].traits.join.empty(); ++steps) {
        std::size_t earlier = i;
        for (std::size_t j = 0; j < i; ++j) {
            if (recordName(fields[j]) == fields[i].traits.join) earlier = j;
        }
        // No earlier field has the name, so this field heads a column of its own.
        if (earlier == i) return i;
        i = earlier;
    }
    return i;
}

namespace {

std::string trimmed(std::string_view utf8) {
    const auto codePoints = codePointsOf(utf8);
    // Text that cannot be decoded is passed on untrimmed.
    if (!codePoints) return std::string(utf8);
    return utf8Of(trimmedWhiteSpace(*codePoints));
}

bool isTyped(const forms::Field& field) {
    return field.traits.type != forms::FieldType::Text;
}

}  // namespace

std::vector<std::string> recordKeys(const forms::Form& form) {
    if (!form.typed) return fieldLabels(form);
    std::vector<std::string> keys;
    for (const RecordColumn& column : recordColumns(form)) keys.push_back(column.name);
    return keys;
}

std::vector<RecordColumn> recordColumns(const forms::Form& form) {
    std::vector<RecordColumn> columns;
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const std::size_t head = form.typed ? joinHead(form.fields, i) : i;
        if (head != i) {
            // A head comes before the fields that join it, so its column is already in the list.
            // Adding parts as i grows keeps them in field order.
            for (RecordColumn& column : columns) {
                if (column.field == head) column.parts.push_back(i);
            }
            continue;
        }
        columns.push_back({recordName(form.fields[i]), i, {i}});
    }
    return columns;
}

std::string joinedText(const forms::Form& form, const RecordColumn& column,
                       const std::vector<std::string>& utf8Texts) {
    const forms::Field& head = form.fields[column.field];
    const auto textOf = [&](std::size_t part) {
        // A field without a text counts as blank, so utf8Texts may be shorter than the form's
        // fields.
        return part < utf8Texts.size() ? trimmed(utf8Texts[part]) : std::string();
    };
    if (column.parts.size() == 1) return textOf(column.parts[0]);
    std::string joined;
    bool anything = false;
    if (head.traits.type == forms::FieldType::Date) {
        const std::optional<DateFormat> format = dateFormatOf(forms::dateFormatOf(head.traits));
        for (std::size_t p = 0; p < column.parts.size(); ++p) {
            const std::string part = textOf(column.parts[p]);
            anything = anything || !part.empty();
            // Separators are added even beside a blank part, so with "." the parts "24", "" and
            // "1990" give "24..1990".
            if (p > 0 && format && p - 1 < format->separators.size()) {
                joined += format->separators[p - 1];
            }
            joined += part;
        }
        // When all parts are blank the result is empty, not a row of separators, so the date
        // counts as not filled in.
        return anything ? joined : std::string();
    }
    bool lastFull = true;
    for (const std::size_t part : column.parts) {
        const std::string text = textOf(part);
        if (text.empty()) {
            lastFull = false;
            continue;
        }
        // A full line is taken to run straight on. With five cells, "Hello" and "World" give
        // "HelloWorld", but "Hi" and "World" give "Hi World". An empty line between also leads to
        // a blank.
        if (!joined.empty() && !lastFull) joined += ' ';
        joined += text;
        const auto codePoints = codePointsOf(text);
        lastFull = codePoints &&
                   cellsOf(*codePoints) >= static_cast<std::size_t>(form.fields[part].length);
    }
    return joined;
}

namespace {

// The date text over the parts of a date: each part up to the separator that follows it in
// the format, or its length where none does.
void splitDate(const forms::Form& form, const RecordColumn& column, const std::string& text,
               const std::optional<DateFormat>& format, std::vector<std::string>& texts) {
    std::string_view rest = text;
    for (std::size_t p = 0; p < column.parts.size(); ++p) {
        const bool last = p + 1 == column.parts.size();
        const std::string separator =
            format && p < format->separators.size() ? format->separators[p] : std::string();
        std::size_t end = rest.size();
        if (!last) {
            // find returns npos when the separator is missing, and the min turns that into the
            // whole rest; the parts after it stay empty.
            end = separator.empty()
                      ? std::min<std::size_t>(rest.size(), static_cast<std::size_t>(
                                                               form.fields[column.parts[p]].length))
                      : std::min(rest.find(separator), rest.size());
        }
        texts[column.parts[p]] = std::string(rest.substr(0, end));
        // Steps over the separator as well. The min matters when none was found: end is then
        // already the full size, and removing more than the view holds is undefined.
        rest.remove_prefix(std::min(rest.size(), end + (last ? 0 : separator.size())));
    }
}

// A text over the lines that continue it: as much as a line's cells hold, broken after the
// last blank where the rest does not fit (the blank is the one between two lines).
void splitText(const forms::Form& form, const RecordColumn& column, const std::string& text,
               std::vector<std::string>& texts) {
    std::u32string rest = codePointsOf(text).value_or(U"");
    for (std::size_t p = 0; p < column.parts.size(); ++p) {
        const auto cells = static_cast<std::size_t>(form.fields[column.parts[p]].length);
        std::size_t fits = 0;
        while (fits < rest.size() && cellsOf(rest.substr(0, fits + 1)) <= cells) ++fits;
        std::size_t taken = fits;
        bool blank = false;
        if (fits < rest.size() && p + 1 < column.parts.size()) {
            // Looks one character beyond what fits, so a blank right after a full line is found.
            // "Hello World" over five cells breaks at index 5 into "Hello" and "World", and the
            // blank itself is dropped.
            const std::size_t space = rest.substr(0, fits + 1).rfind(U' ');
            // A break at a blank in first place would leave this line empty, so the text is cut at
            // the cell limit instead.
            if (space != std::u32string::npos && space > 0) {
                taken = space;
                blank = true;
            }
        }
        if (p + 1 == column.parts.size()) taken = rest.size();  // the last line holds the rest
        texts[column.parts[p]] = utf8Of(rest.substr(0, taken));
        rest.erase(0, std::min(rest.size(), taken + (blank ? 1 : 0)));
    }
}

}  // namespace

std::size_t columnOfField(const forms::Form& form, std::size_t i) {
    if (!form.typed) return i;
    const std::vector<RecordColumn> columns = recordColumns(form);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::vector<std::size_t>& parts = columns[c].parts;
        if (std::find(parts.begin(), parts.end(), i) != parts.end()) return c;
    }
    return i;
}

std::vector<std::string> fieldTextsOf(const forms::Form& form, const Record& stored) {
    std::vector<std::string> texts(form.fields.size());
    const std::vector<RecordColumn> columns = recordColumns(form);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const RecordColumn& column = columns[c];
        // A record with fewer values than the form has columns leaves the remaining fields blank.
        std::string value = c < stored.values.size() ? stored.values[c] : std::string();
        const forms::Field& head = form.fields[column.field];
        const bool date = head.traits.type == forms::FieldType::Date;
        const std::optional<DateFormat> format =
            date ? dateFormatOf(forms::dateFormatOf(head.traits)) : std::nullopt;
        // A date value that does not read as ISO keeps its stored text, and is still split where
        // the column has several parts.
        if (const std::optional<DateNumber> iso = date ? isoDateOf(value) : std::nullopt;
            iso && format) {
            value = formattedDate(*iso, *format);
        }
        if (column.parts.size() == 1) {
            texts[column.field] = std::move(value);
        } else if (date) {
            splitDate(form, column, value, format, texts);
        } else {
            splitText(form, column, value, texts);
        }
    }
    return texts;
}

CheckedRecord checkRecordColumns(const forms::Form& form, const std::vector<std::string>& utf8Texts,
                                 DateNumber today) {
    CheckedRecord checked;
    for (const RecordColumn& column : recordColumns(form)) {
        // A copy, because the column is necessary as soon as one of its parts is, and the form
        // must not change.
        forms::Field field = form.fields[column.field];
        int cells = 0;
        for (const std::size_t part : column.parts) {
            cells += form.fields[part].length;
            field.necessary = field.necessary || form.fields[part].necessary;
        }
        // The parts' lengths leave out the separators: 2, 2 and 4 cells add up to 8, while a
        // format with two one-character separators takes 10.
        if (field.traits.type == forms::FieldType::Date && column.parts.size() > 1) {
            cells = static_cast<int>(forms::dateFormatOf(field.traits).size());
        }
        ValueCheck value = checkValue(field, joinedText(form, column, utf8Texts), cells, today);
        if (value.refusal) checked.problems.push_back({column.field, std::move(*value.refusal)});
        // Added even after a refusal, so that values keeps one entry per column and the places
        // still match.
        checked.values.push_back(std::move(value.value));
    }
    return checked;
}

std::string_view sqlTypeOf(const forms::Field& field) {
    return field.traits.type == forms::FieldType::Integer ||
                   field.traits.type == forms::FieldType::Decimal
               ? "INTEGER"
               : "TEXT";
}

StoredValue storedValueOf(const forms::Field& field, const std::string& value) {
    if (value.empty()) {
        return isTyped(field) ? StoredValue{} : StoredValue{StoredValue::Text, 0, {}};
    }
    if (field.traits.type == forms::FieldType::Integer) {
        // A text that does not parse as a number falls through to the end and is kept as text; the
        // decimal branch does the same.
        if (const auto number = integerOf(value)) return {StoredValue::Integer, *number, {}};
    }
    if (field.traits.type == forms::FieldType::Decimal) {
        if (const auto units = minorUnitsOf(value, field.traits.places, false)) {
            return {StoredValue::Integer, *units, {}};
        }
    }
    return {StoredValue::Text, 0, value};
}

std::string valueOfStored(const forms::Field& field, const StoredValue& stored) {
    switch (stored.kind) {
        case StoredValue::Null:
            return {};
        case StoredValue::Integer:
            // The places must be those the value was stored with: 2550 reads as "25.50" with two
            // places, but as "2.550" with three.
            return field.traits.type == forms::FieldType::Decimal
                       ? decimalText(stored.integer, field.traits.places)
                       : std::to_string(stored.integer);
        case StoredValue::Text:
            break;
    }
    return stored.text;
}

std::string jsonOfValue(const forms::Field& field, const std::string& value) {
    const StoredValue stored = storedValueOf(field, value);
    if (stored.kind == StoredValue::Null) return "null";
    if (field.traits.type == forms::FieldType::Integer && stored.kind == StoredValue::Integer) {
        return std::to_string(stored.integer);
    }
    // Writes the checked text, not the stored form, so a decimal held as 2550 still appears as
    // "25.50". An integer field whose text did not parse also ends here, as a string.
    return jsonString(value);
}

}  // namespace kit
