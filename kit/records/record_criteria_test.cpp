/*
 * Checks criteria along two paths: addCriterion reads typed text into a RecordQuery, which is then
 * either tried on records in memory with queryHolds or turned into SQL whose text and parameters
 * are compared without being run. Each test builds its own query, and since addCriterion appends,
 * repeated calls on one query add up to conditions that must all hold. A reading that succeeds
 * gives std::nullopt and one that is refused gives its reason, so both outcomes are compared
 * directly. Field lookup by name is tested apart from queries, on a small labelled form.
 */
#include "kit/records/record_criteria.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/labelled_form.h"

namespace kit {
namespace {

// A criterion typed into a field, and values it finds and does not find.
struct CriterionCase {
    std::string criterion;
    // Becomes CriterionField::numeric, which decides whether ".." is read as a range.
    bool numeric;
    std::vector<std::string> found;
    std::vector<std::string> notFound;
};

// Backslashes are doubled for C++, so "a\\,b" is typed as a\,b and finds the one value "a,b". In
// a\b the backslash stands before no special character and stays part of the value. Trailing
// blanks are dropped from the criterion but not from the stored value, so "Ann  " finds "Ann"
// only. Ranges compare numbers, not text: "050" lies within 10..50, while "" and "abc" hold no
// number and fall outside.
const CriterionCase CASES[] = {
    {"Ann", false, {"Ann"}, {"ann", "Anna", " Ann", ""}},
    {"Ann  ", false, {"Ann"}, {"Ann  "}},
    {"309,507", true, {"309", "507"}, {"3095", "309,507", ""}},
    {"309, 507 ,=", false, {"309", "507", ""}, {" 507"}},
    {"10..50", true, {"10", "25.5", "50", "+12", "050"}, {"9.99", "50.01", "", "abc", "-20"}},
    {"..5", true, {"5", "-7", "0.5"}, {"6", ""}},
    {"-1.5..", true, {"-1.5", "0", "1000"}, {"-2"}},
    {"~mül", false, {"MÜLLER", "Hamüller", "mül"}, {"Muller", "mu"}},
    {"~ΣΊΣΥΦΟΣ", false, {"σίσυφος"}, {"σισυφος"}},
    {"~50%", false, {"50% off", "a 50%"}, {"500 off", "50 off"}},
    {"~a_b", false, {"xa_by"}, {"axb"}},
    {"~O'Br", false, {"o'brien"}, {"OBrien"}},
    {"~\"x\"", false, {"say \"X\""}, {"x"}},
    {"~a\\b", false, {"a\\b"}, {"ab"}},
    {"~a,b..c", false, {"a,b..c"}, {"a"}},
    {"=", false, {""}, {" ", "="}},
    {"\\=", false, {"="}, {""}},
    {"a\\,b", false, {"a,b"}, {"a", "b"}},
    {"1\\.\\.2", true, {"1..2"}, {"1", "2"}},
    {"\\~x", false, {"~x"}, {"x"}},
    {"\\\\", false, {"\\"}, {""}},
    {"a\\b", false, {"a\\b"}, {"ab"}},
    {"'; DROP TABLE t; --", false, {"'; DROP TABLE t; --"}, {""}},
};

TEST(RecordCriteriaTest, FindsEachKind) {
    for (const CriterionCase& test : CASES) {
        SCOPED_TRACE(test.criterion);
        RecordQuery query;
        // Only the first member is given, so the list separator stays a comma and no typed field
        // is set.
        ASSERT_EQ(addCriterion(query, 0, {test.numeric}, test.criterion), std::nullopt);
        // A query without criteria holds for every record, so the found values would pass even if
        // nothing had been read.
        ASSERT_EQ(query.criteria.size(), 1U);
        for (const std::string& value : test.found) {
            EXPECT_TRUE(queryHolds(query, 1, Record{{value}})) << value;
        }
        for (const std::string& value : test.notFound) {
            EXPECT_FALSE(queryHolds(query, 1, Record{{value}})) << value;
        }
    }
}

TEST(RecordCriteriaTest, RefusesUnclearCriteria) {
    const struct {
        std::string criterion;
        bool numeric;
        std::string why;
    } refused[] = {
        {"1..x", true, "\"1..x\": the ends of a range are numbers"},
        {"..", true, "\"..\": a range needs one end at least"},
        {"a..b", false,
         "\"a..b\": a range (lo..hi) is for a numeric field; \\. takes a dot literally"},
        {"1..2,5", true, "\"1..2,5\": a list holds values, not ranges"},
    };
    for (const auto& test : refused) {
        RecordQuery query;
        EXPECT_EQ(addCriterion(query, 0, {test.numeric}, test.criterion), test.why);
        // A refused criterion must leave the query as it was, with no half-read entry.
        EXPECT_TRUE(query.criteria.empty());
    }
}

TEST(RecordCriteriaTest, AnEmptyCriterionIsNone) {
    RecordQuery query;
    EXPECT_EQ(addCriterion(query, 0, {}, ""), std::nullopt);
    EXPECT_EQ(addCriterion(query, 0, {}, "   "), std::nullopt);
    // A part with no text after "~" counts as no criterion, like blanks alone.
    EXPECT_EQ(addCriterion(query, 0, {}, "~"), std::nullopt);
    EXPECT_TRUE(query.criteria.empty());
    EXPECT_TRUE(queryHolds(query, 1, Record{{"any"}}));
    // No criterion refers to a column here, so an empty span of columns is enough.
    EXPECT_EQ(sqlCondition(query, {}, "rowid").sql, "1");
}

TEST(RecordCriteriaTest, SeveralFieldsAllHold) {
    RecordQuery query;
    ASSERT_EQ(addCriterion(query, 0, {}, "~ann"), std::nullopt);
    ASSERT_EQ(addCriterion(query, 1, {true}, "10..20"), std::nullopt);
    EXPECT_TRUE(queryHolds(query, 1, Record{{"Joanna", "15"}}));
    EXPECT_FALSE(queryHolds(query, 1, Record{{"Joanna", "25"}}));
    // The amount fits but "Jo" lacks "ann", so this fails on the first criterion as the line above
    // fails on the second.
    EXPECT_FALSE(queryHolds(query, 1, Record{{"Jo", "15"}}));
}

TEST(RecordCriteriaTest, IdentityTakesWholeNumbers) {
    RecordQuery query;
    // The field is not marked numeric, yet the range is accepted: having no place makes it the
    // identity, which is compared as a number.
    ASSERT_EQ(addCriterion(query, std::nullopt, {}, "2..3"), std::nullopt);
    EXPECT_FALSE(queryHolds(query, 1, Record{{"x"}}));
    EXPECT_TRUE(queryHolds(query, 3, Record{{"x"}}));
    RecordQuery list;
    ASSERT_EQ(addCriterion(list, std::nullopt, {}, "007,9"), std::nullopt);
    // "007" matches 7 because the list's values are compared as numbers here, not as text.
    EXPECT_TRUE(queryHolds(list, 7, Record{{"x"}}));
    EXPECT_EQ(addCriterion(list, std::nullopt, {}, "x"), "\"x\": the identity is a whole number");
    EXPECT_EQ(addCriterion(list, std::nullopt, {}, "~3"),
              "\"~3\": the identity is a number, a list or a range of numbers");
}

TEST(RecordCriteriaTest, SemicolonWithDecimalComma) {
    RecordQuery query;
    // With ";" as separator the comma stays inside the value, giving the two values "1,5" and
    // "2,5"; splitting at commas would have made "1" a match.
    ASSERT_EQ(addCriterion(query, 0, {true, ';'}, "1,5;2,5"), std::nullopt);
    EXPECT_TRUE(queryHolds(query, 1, Record{{"1,5"}}));
    EXPECT_TRUE(queryHolds(query, 1, Record{{"2,5"}}));
    EXPECT_FALSE(queryHolds(query, 1, Record{{"1"}}));
}

TEST(RecordCriteriaTest, SqlBindsEveryValue) {
    RecordQuery query;
    ASSERT_EQ(addCriterion(query, 0, {}, "O'Brien"), std::nullopt);
    ASSERT_EQ(addCriterion(query, 1, {true}, "1..2"), std::nullopt);
    // A second criterion on place 0 is joined to the first by AND and does not replace it.
    ASSERT_EQ(addCriterion(query, 0, {}, "~50%_"), std::nullopt);
    const std::vector<std::string> columns = {"\"Name\"", "\"Amount\""};
    const SqlCondition condition = sqlCondition(query, columns, "rowid");
    EXPECT_EQ(condition.sql,
              "\"Name\" = ? AND (scrkit_number(\"Amount\") >= ? AND scrkit_number(\"Amount\") "
              "<= ?) AND scrkit_fold(\"Name\") LIKE ? ESCAPE '\\'");
    // One for the name, two for the ends of the range and one for the pattern, in the order of the
    // "?" marks.
    ASSERT_EQ(condition.parameters.size(), 4U);
    EXPECT_EQ(condition.parameters[0].text, "O'Brien");
    EXPECT_EQ(condition.parameters[1].number, 1.0);
    // The outer "%" let the part stand anywhere, while the typed "%" and "_" are escaped so that
    // LIKE takes them literally.
    EXPECT_EQ(condition.parameters[3].text, "%50\\%\\_%");
}

TEST(RecordCriteriaTest, FieldNamedByLabelOrName) {
    const forms::Form form = testsupport::formWithLabels({"Surname", "Amount paid", "Date 2"});
    const struct {
        std::string name;
        bool found;
        std::optional<std::size_t> place;
    } names[] = {
        {"Surname", true, 0},       {"surname", true, 0},
        {"Amount paid", true, 1},   {"amount_paid", true, 1},
        {"date_2", true, 2},        {"id", true, std::nullopt},
        {"ID", true, std::nullopt}, {"amount", false, std::nullopt},
    };
    for (const auto& test : names) {
        SCOPED_TRACE(test.name);
        // Starts at a place the form does not have, so that "id" passes only if findField really
        // resets it to none.
        std::optional<std::size_t> place = 99;
        EXPECT_EQ(findField(form, test.name, place), test.found);
        if (test.found) {
            EXPECT_EQ(place, test.place);
        }
    }
}

}  // namespace
}  // namespace kit
