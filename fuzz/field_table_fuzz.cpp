// Random field tables (FORM.fields.json) and values through the one checker. The input's
// first two bytes (a little-endian word, taken modulo the rest's size plus one) say how many
// of the following bytes are the table; the bytes after those are values, one a line, each
// checked against every field. Checked: nothing crashes and the JSON reader never recurses
// deeper than its limit; a text taken fits its field, a value taken holds no character the checker
// refuses; checked again (a date in the field's own format) it gives the same value; the
// table the fields list back reads back to the same names and types.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kit/field_listing.h"
#include "kit/field_table.h"
#include "kit/records/calendar_date.h"
#include "kit/records/field_names.h"
#include "kit/records/field_value_check.h"
#include "kit/records/typed_record.h"
#include "kit/records/unicode_text.h"

namespace {

constexpr kit::DateNumber TODAY = 20270102;

// A field for each entry that stands where a field may.
std::vector<forms::Field> fieldsOf(const kit::FieldTable& table) {
    std::vector<forms::Field> fields;
    for (const kit::FieldTableEntry& entry : table.entries) {
        if (!entry.row || !entry.col || !entry.length || *entry.row < 1 || *entry.row > 24 ||
            *entry.col < 1 || *entry.length < 1 || *entry.col + *entry.length > 81) {
            continue;
        }
        forms::Field field;
        field.number = static_cast<int>(fields.size()) + 1;
        field.row = *entry.row;
        field.col = *entry.col;
        field.length = *entry.length;
        field.label = "Field " + std::to_string(field.number);
        fields.push_back(field);
    }
    return fields;
}

void checkValueOn(const forms::Field& field, std::string_view value) {
    const kit::ValueCheck checked = kit::checkValue(field, value, field.length, TODAY);
    if (checked.refusal) {
        FUZZ_CHECK(!checked.refusal->empty());
        return;
    }
    const auto codePoints = kit::codePointsOf(checked.value);
    FUZZ_CHECK(codePoints.has_value());
    // A text is stored as typed; numbers, dates and choices in their own form.
    const forms::FieldType type = field.traits.type;
    if (type == forms::FieldType::Text || type == forms::FieldType::Email ||
        type == forms::FieldType::Tel) {
        FUZZ_CHECK(kit::cellsOf(*codePoints) <= static_cast<std::size_t>(field.length));
    }
    for (const char32_t c : *codePoints) FUZZ_CHECK(!kit::excludedCategory(c));
    if (checked.value.empty() || !field.traits.pattern.empty()) return;
    std::string again = checked.value;
    if (field.traits.type == forms::FieldType::Date) {
        const auto date = kit::isoDateOf(checked.value);
        FUZZ_CHECK(date.has_value());
        again = kit::formattedDate(*date, *kit::dateFormatOf(forms::dateFormatOf(field.traits)));
    }
    // The stored form of a number or a choice may be wider than what was typed.
    const int cells =
        std::max(field.length, static_cast<int>(kit::cellsOf(*kit::codePointsOf(again))));
    const kit::ValueCheck twice = kit::checkValue(field, again, cells, TODAY);
    if (twice.refusal)
        std::fprintf(stderr, "taken \"%s\", then: %s\n", again.c_str(), twice.refusal->c_str());
    FUZZ_CHECK(!twice.refusal);
    FUZZ_CHECK(twice.value == checked.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t tableSize = (data[0] | (data[1] << 8)) % (input.size() + 1);
    const std::string_view tableText = input.substr(0, tableSize);
    const std::string_view values = input.substr(tableSize);

    const kit::FieldTable table =
        kit::readFieldTable(tableText, "f.json", true, kit::FieldTableUse::FormFile);
    std::vector<forms::Field> fields = fieldsOf(table);
    const kit::FieldTableMatch match = kit::applyFieldTable(fields, table, "f.json", "F.DEF");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FUZZ_CHECK(kit::joinHead(fields, i) <= i);
    }

    std::size_t start = 0;
    while (start <= values.size()) {
        std::size_t end = values.find('\n', start);
        if (end == std::string_view::npos) end = values.size();
        for (const forms::Field& field : fields)
            checkValueOn(field, values.substr(start, end - start));
        start = end + 1;
    }

    if (!match.problems.empty()) return 0;
    const std::string listed = kit::fieldsJson(fields, true);
    const kit::FieldTable back =
        kit::readFieldTable(listed, "listed.json", true, kit::FieldTableUse::FormFile);
    FUZZ_CHECK(back.problems.empty());
    FUZZ_CHECK(back.entries.size() == fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FUZZ_CHECK(back.entries[i].problems.empty());
        FUZZ_CHECK(back.entries[i].traits.name == fields[i].traits.name);
        FUZZ_CHECK(back.entries[i].traits.type == fields[i].traits.type);
        FUZZ_CHECK(back.entries[i].traits.choices.size() == fields[i].traits.choices.size());
    }
    return 0;
}
