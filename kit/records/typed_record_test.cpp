/*
 * Follows a record both ways between a form and its store. Keyed field texts go through
 * checkRecordColumns into one value for each column, storedValueOf turns such a value into what a
 * database holds, and fieldTextsOf lays the stored values back over the fields. The tests share
 * one layout whose seven fields make four columns, because three date parts and two note lines are
 * joined. Each test builds its own form, so changing a trait in one does not reach the others.
 */
#include "kit/records/typed_record.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// A fixed day handed to every checkRecordColumns call here, so that the results do not hang on the
// day the tests run.
constexpr DateNumber TODAY = 20270102;

forms::Field field(int number, int col, int length, std::string label) {
    forms::Field made;
    made.number = number;
    made.row = 5;
    made.col = col;
    made.length = length;
    made.label = std::move(label);
    made.traits.given = true;
    return made;
}

// Name, the day, month and year of a date in three fields, an amount, a two-line note.
forms::Form clubForm() {
    forms::Form form;
    form.typed = true;
    form.fields = {field(1, 1, 10, "Name"),    field(2, 20, 2, "Since"),
                   field(3, 23, 2, "Since 2"), field(4, 26, 4, "Since 3"),
                   field(5, 40, 8, "Amount"),  field(6, 50, 6, "Note"),
                   field(7, 60, 6, "Note 2")};
    form.fields[0].traits.name = "name";
    form.fields[1].traits.name = "since";
    form.fields[1].traits.type = forms::FieldType::Date;
    form.fields[1].traits.format = "DD.MM.YYYY";
    // A joined part carries no name of its own: join repeats the name of the first part, and that
    // field alone sets the type and format.
    form.fields[2].traits.join = "since";
    form.fields[3].traits.join = "since";
    form.fields[4].traits.name = "amount_paid";
    form.fields[4].traits.type = forms::FieldType::Decimal;
    form.fields[5].traits.name = "note";
    form.fields[6].traits.join = "note";
    return form;
}

TEST(TypedRecordTest, JoinedPartsAreOneColumnUnderTheFirstName) {
    const forms::Form form = clubForm();
    std::vector<std::string> names;
    for (const RecordColumn& column : recordColumns(form)) names.push_back(column.name);
    EXPECT_EQ(names, (std::vector<std::string>{"name", "since", "amount_paid", "note"}));
    // A day and month of one digit are filled up, "1", "3", "2010" giving 2010-03-01, and 25.5
    // gains its second decimal place.
    const CheckedRecord taken =
        checkRecordColumns(form, {"Ødegaard", "1", "3", "2010", "25.5", "rowing", "club"}, TODAY);
    EXPECT_TRUE(taken.problems.empty());
    EXPECT_EQ(taken.values,
              (std::vector<std::string>{"Ødegaard", "2010-03-01", "25.50", "rowingclub"}));
    // The first note field has six cells. "rowing" above fills it, so "club" follows at once;
    // "row" leaves cells free, so one space parts it from "on".
    const CheckedRecord spaced = checkRecordColumns(form, {"", "", "", "", "", "row", "on"}, TODAY);
    EXPECT_EQ(spaced.values, (std::vector<std::string>{"", "", "", "row on"}));
    const CheckedRecord refused =
        checkRecordColumns(form, {"A", "31", "02", "2010", "1,5", "", ""}, TODAY);
    // Checking goes on after the first problem. The date's is put on its first part, place 1 in
    // form.fields, and the amount's on place 4: places count from 0, unlike Field::number.
    ASSERT_EQ(refused.problems.size(), 2u);
    EXPECT_EQ(refused.problems[0].field, 1u);
    EXPECT_EQ(refused.problems[0].message,
              "Since: \"31.02.2010\" is not a date: February 2010 has 28 days");
    EXPECT_EQ(refused.problems[1].field, 4u);
}

TEST(TypedRecordTest, StoredValuesAreTyped) {
    const forms::Form form = clubForm();
    const forms::Field& amount = form.fields[4];
    EXPECT_EQ(sqlTypeOf(amount), "INTEGER");
    EXPECT_EQ(sqlTypeOf(form.fields[1]), "TEXT");
    const StoredValue units = storedValueOf(amount, "25.50");
    EXPECT_EQ(units.kind, StoredValue::Integer);
    // The decimal is stored in hundredths, 25.50 as 2550, and only the field's traits give the
    // point back on reading.
    EXPECT_EQ(units.integer, 2550);
    EXPECT_EQ(valueOfStored(amount, units), "25.50");
    EXPECT_EQ(storedValueOf(amount, "").kind, StoredValue::Null);
    EXPECT_EQ(storedValueOf(form.fields[0], "").kind, StoredValue::Text);
    // JSON takes a decimal as a string, which keeps its places, but an integer as a bare number.
    // An empty decimal is null, while empty text stays "".
    EXPECT_EQ(jsonOfValue(amount, "25.50"), "\"25.50\"");
    EXPECT_EQ(jsonOfValue(amount, ""), "null");
    forms::Field count = amount;
    count.traits.type = forms::FieldType::Integer;
    EXPECT_EQ(jsonOfValue(count, "-12"), "-12");
    EXPECT_EQ(jsonOfValue(form.fields[0], ""), "\"\"");
}

// A record read back shows on the form as it was keyed: the date in the field's format over
// its three parts, the note over its two lines; checked again, it gives the same record.
TEST(TypedRecordTest, RecordReadBackShowsInTheFieldsAsKeyed) {
    const forms::Form form = clubForm();
    const struct {
        std::vector<std::string> stored;
        std::vector<std::string> texts;
    } cases[] = {
        {{"Ann", "2010-03-01", "25.50", "Pays in cash"},
         {"Ann", "01", "03", "2010", "25.50", "Pays", "in cash"}},
        {{"Bo", "", "", "abcdefghij"}, {"Bo", "", "", "", "", "abcdef", "ghij"}},
        {{"Cy", "2024-02-29", "1.00", "a b"}, {"Cy", "29", "02", "2024", "1.00", "a b", ""}},
    };
    for (const auto& c : cases) {
        // Checks both directions. "Pays in cash" breaks at a space because "in" does not fit whole
        // into six cells, while "abcdefghij" has no space and is cut after the sixth.
        EXPECT_EQ(fieldTextsOf(form, Record{c.stored}), c.texts) << c.stored[0];
        EXPECT_EQ(checkRecordColumns(form, c.texts, TODAY).values, c.stored) << c.stored[0];
    }
    const std::size_t columnOf[] = {0, 1, 1, 1, 2, 3, 3};  // each field's value
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        EXPECT_EQ(columnOfField(form, i), columnOf[i]) << i;
    }
    forms::Form iso = form;
    iso.fields[1].traits.format.clear();  // one field of ten cells, ISO 8601
    iso.fields[2].traits.join.clear();
    iso.fields[3].traits.join.clear();
    // The record gives two values, fewer than the form has columns once the joins are gone.
    EXPECT_EQ(fieldTextsOf(iso, Record{{"Ann", "2010-03-01"}})[1], "2010-03-01");
}

}  // namespace
}  // namespace kit
