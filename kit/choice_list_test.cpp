#include "kit/choice_list.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// A choice field of twelve months, each value its three letters, plus a value that is a number.
forms::Field monthField() {
    forms::Field field;
    field.length = 3;
    field.traits.given = true;
    field.traits.type = forms::FieldType::Choice;
    for (const char* month :
         {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}) {
        field.traits.choices.push_back({month, ""});
    }
    field.traits.choices.push_back({"5", "Five"});
    return field;
}

TEST(ChoiceList, PagesHoldWhatFitsFromTheirFirstChoice) {
    const std::vector<forms::Choice> choices = monthField().traits.choices;
    const ChoicePage first = choicePage(choices, 0, 20);
    EXPECT_EQ(first.text, "1 Jan, 2 Feb, 3 Mar");
    EXPECT_EQ(first.count, 3U);
    const ChoicePage last = choicePage(choices, 9, 200);
    EXPECT_EQ(last.text, "10 Oct, 11 Nov, 12 Dec, 13 5 Five");
    EXPECT_EQ(last.count, 4U);
    EXPECT_EQ(choicePage(choices, 12, 2).count, 1U);  // one at least, cut by the box
}

TEST(ChoiceList, PicksByNumberValueOrItsBeginning) {
    const forms::Field field = monthField();
    const struct {
        const char* typed;
        std::optional<std::size_t> picked;
    } cases[] = {
        {"1", 0},
        {"12", 11},
        {"13", 12},
        {"5", 12},  // "5" is a value
        {"oc", 9},
        {"Five", 12},
        {"ju", std::nullopt},  // Jun or Jul
        {"14", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pickedChoice(field, c.typed), c.picked) << c.typed;
    }
}

}  // namespace
}  // namespace kit
