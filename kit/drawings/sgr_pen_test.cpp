/*
 * Applies SGR parameters to a pen and checks the colours it would draw with and the skipped
 * parameter that comes back. The table runs with default PenRules, where blink changes no colour;
 * the last test turns blinkBrightens on.
 */
#include "kit/drawings/sgr_pen.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"

namespace kit {
namespace {

// Colours are palette numbers, not ANSI ones: 31 gives 4 and 34 gives 1.
struct SgrCase {
    const char* title;
    std::vector<std::string> sequences;  // parameters of SGRs applied in order
    int foreground;                      // as drawn
    int background;
    std::optional<std::string> skipped = std::nullopt;  // of the last sequence
    PenColours defaults = {};
};

// Test listings show the case by its title.
void PrintTo(const SgrCase& c, std::ostream* out) {
    *out << c.title;
}

class Sgr : public ::testing::TestWithParam<SgrCase> {};

TEST_P(Sgr, Sets) {
    const SgrCase& c = GetParam();
    Pen pen{c.defaults};
    std::optional<std::string> skipped;
    // Each sequence overwrites the result of the one before, while the pen carries on through
    // them.
    for (const std::string& parameters : c.sequences)
        skipped = applySgr(parameters, c.defaults, pen);
    const PenColours drawn = drawnColours(pen, {});
    EXPECT_EQ(drawn.foreground, c.foreground);
    EXPECT_EQ(drawn.background, c.background);
    EXPECT_EQ(skipped, c.skipped);
}

// In "1;7;31" red is 4, bold makes it 12, and reverse then swaps it with background 0, giving 0 on
// 12. An unlisted parameter lets the rest apply, so "4;31" still turns red; a bad 38 ends the
// sequence, so "38;5;300;31" leaves 7. An unknown form such as "38;3;1" is named with one part
// after the 38. The huge number is capped while it is read, but named as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sgr,
    ::testing::Values(
        SgrCase{"empty is reset", {"31;44", ""}, 7, 0}, SgrCase{"reset", {"31;44", "0"}, 7, 0},
        SgrCase{"ansi red is palette 4", {"31"}, 4, 0}, SgrCase{"bold brightens", {"1;31"}, 12, 0},
        SgrCase{"22 undoes bold", {"31;1", "22"}, 4, 0},
        SgrCase{"foreground and background", {"34;43"}, 1, 6},
        SgrCase{"bright forms", {"94;103"}, 9, 14},
        SgrCase{"bold leaves bright alone", {"1;97"}, 15, 0}, SgrCase{"reverse", {"7;31;42"}, 2, 4},
        SgrCase{"27 ends reverse", {"7;31", "27"}, 4, 0},
        SgrCase{"reverse of bold", {"1;7;31"}, 0, 12},
        SgrCase{"blink is not drawn here", {"5;31"}, 4, 0}, SgrCase{"256 cube", {"38;5;196"}, 4, 0},
        SgrCase{"256 ansi bright", {"38;5;9"}, 12, 0}, SgrCase{"256 background", {"48;5;21"}, 7, 1},
        SgrCase{"24 bit exact", {"38;2;85;255;255;48;2;170;85;0"}, 11, 6},
        SgrCase{"only the foreground changes", {"31;44", "32"}, 2, 1},
        SgrCase{"only the background changes", {"31;44", "45"}, 4, 5},
        SgrCase{"39 and 49", {"31;44", "39;49"}, 14, 1, std::nullopt, {14, 1}},
        SgrCase{"reset to the defaults", {"31;44", "0"}, 14, 1, std::nullopt, {14, 1}},
        SgrCase{"empty parameter is 0", {"44", ";31"}, 4, 0},
        SgrCase{"unlisted is skipped", {"4;31"}, 4, 0, "4"},
        SgrCase{"first unlisted named", {"3;31;9"}, 4, 0, "3"},
        SgrCase{"colour out of range", {"38;5;300;31"}, 7, 0, "38;5;300"},
        SgrCase{"colour cut short", {"38;5"}, 7, 0, "38;5"},
        SgrCase{"rgb cut short", {"48;2;1;2"}, 7, 0, "48;2;1;2"},
        SgrCase{"rgb out of range", {"48;2;1;2;256"}, 7, 0, "48;2;1;2;256"},
        SgrCase{"unknown colour form", {"38;3;1"}, 7, 0, "38;3"},
        SgrCase{"38 alone", {"38"}, 7, 0, "38"}, SgrCase{"not digits", {"1:2;31"}, 4, 0, "1:2"},
        SgrCase{"huge number", {"99999999999;31"}, 4, 0, "99999999999"}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

TEST(DrawnColours, BlinkBrightensTheBackgroundOnlyInIceColours) {
    Pen pen;
    // An empty result means that no parameter was skipped.
    ASSERT_FALSE(applySgr("5;44", {}, pen));
    EXPECT_EQ(drawnColours(pen, {}).background, 1);
    EXPECT_EQ(drawnColours(pen, {.blinkBrightens = true}).background, 9);
    // 25 clears blink alone: the background chosen by 44 stays, and shows as 1 again instead of 9.
    ASSERT_FALSE(applySgr("25", {}, pen));
    EXPECT_EQ(drawnColours(pen, {.blinkBrightens = true}).background, 1);
}

}  // namespace
}  // namespace kit
