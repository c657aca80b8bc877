#include "kit/records/typed_record.h"

#include "kit/records/field_names.h"
#include "kit/records/field_value_check.h"
#include "kit/records/record.h"
#include "kit/records/text_formats.h"
#include "kit/records/unicode_text.h"

namespace kit {

namespace {}  // namespace

std::size_t joinHead(const std::vector<forms::Field>& fields, std::size_t i) {
    for (std::size_t steps = 0; steps < fields.size() && !fields[i].spec.join.empty(); ++steps) {
        std::size_t earlier = i;
        for (std::size_t j = 0; j < i; ++j) {
            if (recordName(fields[j]) == fields[i].spec.join) earlier = j;
        }
        if (earlier == i) return i;
        i = earlier;
    }
    return i;
}

namespace {

std::string trimmed(std::string_view utf8) {
    const auto codePoints = codePointsOf(utf8);
    if (!codePoints) return std::string(utf8);
    return utf8Of(trimmedWhiteSpace(*codePoints));
}

bool isTyped(const forms::Field& field) {
    return field.spec.type != forms::FieldType::Text;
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
        return part < utf8Texts.size() ? trimmed(utf8Texts[part]) : std::string();
    };
    if (column.parts.size() == 1) return textOf(column.parts[0]);
    std::string joined;
    bool anything = false;
    if (head.spec.type == forms::FieldType::Date) {
        const std::optional<DateFormat> format = dateFormatOf(forms::dateFormatOf(head.spec));
        for (std::size_t p = 0; p < column.parts.size(); ++p) {
            const std::string part = textOf(column.parts[p]);
            anything = anything || !part.empty();
            if (p > 0 && format && p - 1 < format->separators.size()) {
                joined += format->separators[p - 1];
            }
            joined += part;
        }
        return anything ? joined : std::string();
    }
    bool lastFull = true;
    for (const std::size_t part : column.parts) {
        const std::string text = textOf(part);
        if (text.empty()) {
            lastFull = false;
            continue;
        }
        if (!joined.empty() && !lastFull) joined += ' ';
        joined += text;
        const auto codePoints = codePointsOf(text);
        lastFull = codePoints &&
                   cellsOf(*codePoints) >= static_cast<std::size_t>(form.fields[part].length);
    }
    return joined;
}

CheckedRecord checkRecordColumns(const forms::Form& form, const std::vector<std::string>& utf8Texts,
                                 DateNumber today) {
    CheckedRecord checked;
    for (const RecordColumn& column : recordColumns(form)) {
        forms::Field field = form.fields[column.field];
        int cells = 0;
        for (const std::size_t part : column.parts) {
            cells += form.fields[part].length;
            field.necessary = field.necessary || form.fields[part].necessary;
        }
        if (field.spec.type == forms::FieldType::Date && column.parts.size() > 1) {
            cells = static_cast<int>(forms::dateFormatOf(field.spec).size());
        }
        ValueCheck value = checkValue(field, joinedText(form, column, utf8Texts), cells, today);
        if (value.refusal) checked.problems.push_back({column.field, std::move(*value.refusal)});
        checked.values.push_back(std::move(value.value));
    }
    return checked;
}

std::string_view sqlTypeOf(const forms::Field& field) {
    return field.spec.type == forms::FieldType::Integer ||
                   field.spec.type == forms::FieldType::Decimal
               ? "INTEGER"
               : "TEXT";
}

StoredValue storedValueOf(const forms::Field& field, const std::string& value) {
    if (value.empty()) {
        return isTyped(field) ? StoredValue{} : StoredValue{StoredValue::Text, 0, {}};
    }
    if (field.spec.type == forms::FieldType::Integer) {
        if (const auto number = integerOf(value)) return {StoredValue::Integer, *number, {}};
    }
    if (field.spec.type == forms::FieldType::Decimal) {
        if (const auto units = minorUnitsOf(value, field.spec.places, false)) {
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
            return field.spec.type == forms::FieldType::Decimal
                       ? decimalText(stored.integer, field.spec.places)
                       : std::to_string(stored.integer);
        case StoredValue::Text:
            break;
    }
    return stored.text;
}

std::string jsonOfValue(const forms::Field& field, const std::string& value) {
    const StoredValue stored = storedValueOf(field, value);
    if (stored.kind == StoredValue::Null) return "null";
    if (field.spec.type == forms::FieldType::Integer && stored.kind == StoredValue::Integer) {
        return std::to_string(stored.integer);
    }
    return jsonString(value);
}

}  // namespace kit
