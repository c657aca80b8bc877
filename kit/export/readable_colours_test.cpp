// The colours the served page's inputs take: WCAG contrast, the nearest readable pair and
// the bands of a focus ring, over every attribute of the palette.

#include "kit/export/readable_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit {
namespace {

const auto& PALETTE = console::CGA_PALETTE;

double pairContrast(int attribute) {
    return contrastRatio(PALETTE[attribute & 15], PALETTE[(attribute >> 4) & 7]);
}

TEST(ReadableColours, ContrastIsWcagRatio) {
    EXPECT_DOUBLE_EQ(contrastRatio(PALETTE[0], PALETTE[15]), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(PALETTE[6], PALETTE[6]), 1.0);
    EXPECT_NEAR(contrastRatio(PALETTE[1], PALETTE[6]), 2.53, 0.01);  // blue on brown
    EXPECT_NEAR(contrastRatio(PALETTE[7], PALETTE[0]), 9.04, 0.01);  // light grey on black
}

TEST(ReadableColours, EveryPairReadsAndAReadableOneIsKept) {
    for (int attribute = 0; attribute < 128; ++attribute) {
        SCOPED_TRACE(attribute);
        const int readable = readableAttribute(static_cast<std::uint8_t>(attribute));
        EXPECT_GE(pairContrast(readable), TEXT_CONTRAST);
        EXPECT_EQ(readable == attribute, pairContrast(attribute) >= TEXT_CONTRAST);
    }
    // Blue on brown keeps its blue text and takes the light grey background nearest brown.
    EXPECT_EQ(readableAttribute(0x61), 0x71);
}

// Of the two bands, 21:1 apart, the inner one shows against the input, and one of them
// against every cell around; one band alone shows against all of them.
TEST(ReadableColours, FocusRingShowsOnInputAndAround) {
    const std::vector<std::vector<int>> surroundings = {{1}, {0}, {7}, {1, 7}, {0, 7, 3}, {2, 6}};
    for (int input = 0; input < 8; ++input) {
        for (const std::vector<int>& around : surroundings) {
            const FocusRings rings = focusRings(input, around);
            const auto shows = [](int ring, int background) {
                return contrastRatio(PALETTE[ring], PALETTE[background]) >= RING_CONTRAST;
            };
            EXPECT_TRUE(shows(rings.inner, input)) << input;
            for (const int background : around) {
                EXPECT_TRUE(shows(rings.outer, background) ||
                            (rings.inner != rings.outer && shows(rings.inner, background)))
                    << input << " around " << background;
            }
        }
    }
    const FocusRings single = focusRings(0, std::vector<int>{1});  // black input on blue
    EXPECT_EQ(single.inner, single.outer);
    const FocusRings bands = focusRings(7, std::vector<int>{1});  // grey input on blue
    EXPECT_EQ(bands.inner, 0);
    EXPECT_EQ(bands.outer, 15);
}

}  // namespace
}  // namespace kit
