/*
 * Runs checkRecord on a table of records for one three-field form and compares the field index and
 * message it returns.
 */
#include "kit/record_check.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

forms::Field field(std::string label, bool numeric, bool necessary) {
    forms::Field made;
    made.length = 8;
    made.label = std::move(label);
    made.numeric = numeric;
    made.necessary = necessary;
    return made;
}

struct CheckCase {
    std::vector<std::string> texts;
    std::optional<std::size_t> field;  // the field that keeps the record back, if one does
    std::string message;
};

TEST(RecordCheckTest, NamesTheFirstFieldThatKeepsTheRecordBack) {
    forms::Form form;
    form.fields = {field("Customer number", true, true), field("Name", false, true),
                   field("Limit", true, false)};
    // Three blanks count as empty, and "1O0" holds a letter O. In the "1 2" row all three fields
    // are wrong, yet only field 0 is reported; the blank inside it isn't trailing, so it stays and
    // spoils the number.
    const CheckCase cases[] = {
        {{"12", "Ann", ""}, std::nullopt, ""},
        {{"12", "Ann", "100.50"}, std::nullopt, ""},
        {{"", "Ann", ""}, 0, "Customer number must be filled in."},
        {{"12", "   ", ""}, 1, "Name must be filled in."},
        {{"12", "Ann", "1O0"}, 2, "Limit must be a number."},
        {{"1 2", "", "x"}, 0, "Customer number must be a number."},
        {{"12 ", "Ann", "5  "}, std::nullopt, ""},
    };
    for (const CheckCase& c : cases) {
        const auto problem = checkRecord(form, c.texts);
        // ASSERT, not EXPECT, because the lines below dereference both optionals.
        ASSERT_EQ(problem.has_value(), c.field.has_value()) << c.texts[0] << "|" << c.texts[2];
        if (!problem) continue;
        EXPECT_EQ(problem->field, *c.field);
        EXPECT_EQ(problem->message, c.message);
    }
}

}  // namespace
}  // namespace kit
