/*
 * Runs tables of typed texts through a form of a necessary number, a necessary text and an
 * optional number, and compares field indexes and messages. The first test takes CP437 texts to
 * checkRecord, which gives one problem; the second takes UTF-8 texts to recordProblems, which
 * gives them all in field order.
 */
#include "kit/records/record_check.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Eight cells for each field; a test that needs another limit changes it on the finished form.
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
    // The row "1 2", "", "x" breaks all three fields and expects field 0 alone. "1O0" holds the
    // letter O, not a zero.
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
        const auto problem = checkRecord(form, recordOfCp437(c.texts));
        ASSERT_EQ(problem.has_value(), c.field.has_value()) << c.texts[0] << "|" << c.texts[2];
        // The assertion above ends the test on a mismatch, so past this line c.field is set and
        // may be dereferenced.
        if (!problem) continue;
        EXPECT_EQ(problem->field, *c.field);
        EXPECT_EQ(problem->message, c.message);
    }
}

struct ProblemsCase {
    std::vector<std::string> utf8Texts;
    std::vector<std::pair<std::size_t, std::string>> problems;  // field and message
};

TEST(RecordCheckTest, ListsEveryFieldThatKeepsTheRecordBack) {
    forms::Form form;
    form.fields = {field("Number", true, true), field("Name", false, true),
                   field("Limit", true, false)};
    // One cell brings out the singular "1 character."; "12" is a number but too long for it, while
    // "x" fits and fails as a number.
    form.fields[2].length = 1;
    // "Annabelle" has nine characters against eight cells. The tab is not cut as a trailing blank
    // and so is reported, and the byte FF, which is not UTF-8, is reported as U+FFFD.
    const ProblemsCase cases[] = {
        {{"12", "Ann", "5"}, {}},
        {{"12", "Ann       ", ""}, {}},  // eight cells, then blanks that do not count
        {{"12", "M\xc3\xbcller \xe2\x98\xba", ""}, {}},  // "ü" and "☺" are in CP437
        {{"", "", "x"},
         {{0, "Number must be filled in."},
          {1, "Name must be filled in."},
          {2, "Limit must be a number."}}},
        {{"1O", "Annabelle", "12"},
         {{0, "Number must be a number."},
          {1, "Name takes at most 8 characters."},
          {2, "Limit takes at most 1 character."}}},
        {{"12", "5 \xe2\x82\xac", "\t"},
         {{1, "Name cannot hold the character U+20AC."},
          {2, "Limit cannot hold the character U+0009."}}},
        {{"12", "A\xff", ""}, {{1, "Name cannot hold the character U+FFFD."}}},
    };
    for (const ProblemsCase& c : cases) {
        std::vector<std::pair<std::size_t, std::string>> found;
        for (const RecordProblem& problem : recordProblems(form, recordOfUtf8(c.utf8Texts))) {
            found.emplace_back(problem.field, problem.message);
        }
        // Comparing the whole lists also catches a surplus problem or a wrong order.
        EXPECT_EQ(found, c.problems) << c.utf8Texts[0] << "|" << c.utf8Texts[1];
    }
}

}  // namespace
}  // namespace kit
