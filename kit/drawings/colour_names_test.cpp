/*
 * Runs one table of texts through colourNamed, each with the number it must give or nullopt for a
 * refusal.
 */
#include "kit/drawings/colour_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/test_names.h"

namespace kit {
namespace {

struct NameCase {
    const char* text;
    std::optional<int> colour;
};

class ColourNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ColourNames, Read) {
    EXPECT_EQ(colourNamed(GetParam().text), GetParam().colour);
}

// The refused texts sit next to accepted ones: 16 is one past the range, "light grey" has a blank
// for the hyphen, and "whitex" would pass if only the length of the name were compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourNames,
    ::testing::Values(
        NameCase{"0", 0}, NameCase{"15", 15}, NameCase{"07", 7}, NameCase{"16", std::nullopt},
        NameCase{"-1", std::nullopt}, NameCase{"+1", std::nullopt}, NameCase{"", std::nullopt},
        NameCase{"black", 0}, NameCase{"Blue", 1}, NameCase{"brown", 6}, NameCase{"light-grey", 7},
        NameCase{"DARK-GREY", 8}, NameCase{"light-cyan", 11}, NameCase{"Light-Magenta", 13},
        NameCase{"yellow", 14}, NameCase{"white", 15}, NameCase{"light grey", std::nullopt},
        NameCase{"light-gray", std::nullopt}, NameCase{"whitex", std::nullopt}),
    [](const auto& info) {
        // The index keeps test names distinct, as GoogleTest requires.
        return "n" + std::to_string(info.index) + "_" + testsupport::testName(info.param.text);
    });

}  // namespace
}  // namespace kit
