#include "kit/drawings/nearest_colour.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(NearestPaletteColour, EachPaletteColourIsItself) {
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(nearestPaletteColour(console::CGA_PALETTE[colour]), colour);
    }
}

TEST(NearestPaletteColour, SmallestSquaredDistanceTiesToLower) {
    EXPECT_EQ(nearestPaletteColour({255, 0, 0}), 4);      // red: 85² away, light red 2 × 85²
    EXPECT_EQ(nearestPaletteColour({128, 128, 128}), 7);  // 3 × 42² from light grey, 3 × 43²
    EXPECT_EQ(nearestPaletteColour({0, 0, 0x55}), 0);     // 85² from black and from blue
    EXPECT_EQ(nearestPaletteColour({0, 0, 0x56}), 1);
    EXPECT_EQ(nearestPaletteColour({0xFF, 0xFF, 0x00}), 14);
}

TEST(PaletteColourOfAnsi, AnsiOrderSwapsBlueAndRed) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int ansi = 0; ansi < 16; ++ansi) {
        EXPECT_EQ(paletteColourOfAnsi(ansi), expected[ansi]) << ansi;
        EXPECT_EQ(paletteColourOf256(ansi), expected[ansi]) << ansi;
    }
}

TEST(PaletteColourOf256, CubeAndGreyRamp) {
    EXPECT_EQ(paletteColourOf256(16), 0);    // cube 0,0,0
    EXPECT_EQ(paletteColourOf256(231), 15);  // cube 5,5,5: 255,255,255
    EXPECT_EQ(paletteColourOf256(196), 4);   // cube 5,0,0: 255,0,0
    EXPECT_EQ(paletteColourOf256(21), 1);    // cube 0,0,5: 0,0,255 is nearer blue than 55,55,FF
    EXPECT_EQ(paletteColourOf256(226), 14);  // cube 5,5,0: 255,255,0
    EXPECT_EQ(paletteColourOf256(232), 0);   // grey 8
    EXPECT_EQ(paletteColourOf256(240), 8);   // grey 88
    EXPECT_EQ(paletteColourOf256(244), 7);   // grey 128
    EXPECT_EQ(paletteColourOf256(255), 15);  // grey 238
}

}  // namespace
}  // namespace kit
