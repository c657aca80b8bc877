/*
 * Feeds readBinaryText generated pairs and compares the screen with the one the test helpers build
 * from the same bytes. The cases cover a full screen, a short file, the iCE-colour flag, and art
 * that is too wide or too tall.
 */
#include "kit/drawings/binary_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/drawn_screen.h"
#include "tests/support/sauce_bytes.h"
#include "tests/support/screen_bytes.h"

namespace kit {
namespace {

using testsupport::sauceBytes;
using testsupport::screenDifferences;
using testsupport::screenWith;

// Every character and attribute, row by row: character n % 256, attribute (n * 7) % 256.
std::string everyPair(int cells) {
    std::string pairs;
    for (int n = 0; n < cells; ++n) {
        pairs += static_cast<char>(n % 256);
        // As 7 is odd, 256 cells in a row go through all 256 attributes, so a whole screen tests
        // each of them, those with bit 7 set included.
        pairs += static_cast<char>(n * 7 % 256);
    }
    return pairs;
}

TEST(BinaryText, WholeScreenWithBlinkDropped) {
    const std::string file = everyPair(2000);
    const DrawingRead read = readBinaryText(file, "art.bin", {});
    ASSERT_FALSE(read.error) << read.error->message;
    EXPECT_EQ(screenDifferences(read.screen, testsupport::paintedScreen(file)), "");
    EXPECT_TRUE(read.warnings.empty());
}

TEST(BinaryText, ShortFileLeavesTheRestBlank) {
    const std::string file = everyPair(170);  // two rows and ten cells
    std::string expected = testsupport::filledScreen(' ', 0x07);
    // Overwrites just the first 170 cells, so the rest must stay blank.
    expected.replace(0, file.size(), testsupport::paintedScreen(file));
    const DrawingRead read = readBinaryText(file + "\x01", "art.bin", {});  // and a lone byte
    ASSERT_FALSE(read.error) << read.error->message;
    EXPECT_EQ(screenDifferences(read.screen, expected), "");
}

TEST(BinaryText, SauceWithIceColoursMakesBit7ABrightBackground) {
    // The record's 40 stands for 80 columns, as the 80 in the refusal test below stands for 160.
    // Attribute 0x9F is expected as 0x1F: light blue background 9 becomes blue 1, and the white
    // text stays.
    std::string file =
        testsupport::filledScreen('b', 0x9F).substr(0, 320);  // two rows, white on light blue
    file += sauceBytes({5, 40, 0, 0, 0x01, {}});              // the 1Ah before it left out
    const DrawingRead read = readBinaryText(file, "art.bin", {});
    ASSERT_FALSE(read.error) << read.error->message;
    EXPECT_EQ(
        screenDifferences(read.screen, screenWith(0x07, {{1, 1, std::string(160, 'b'), 0x1F}})),
        "");
    EXPECT_EQ(read.warnings,
              std::vector<std::string>{
                  "art.bin: 160 cells with a bright background were given its dark form"});
}

TEST(BinaryText, RefusesAnotherWidthAndMoreRows) {
    const DrawingRead wide = readBinaryText("ab" + sauceBytes({5, 80, 0, 0, 0, {}}), "art.bin", {});
    ASSERT_TRUE(wide.error);
    EXPECT_EQ(wide.error->message, "art.bin: 160 columns; a screen has 80");
    // 26 full rows and one cell more, so the part row must be counted to get 27.
    const std::string tall = everyPair(80 * 26 + 1);
    const DrawingRead refused = readBinaryText(tall, "art.bin", {});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->message,
              "art.bin: 27 rows; a screen has 25 (--crop keeps rows 1 to 25)");
    // The same file with crop on must be accepted.
    const DrawingRead cropped = readBinaryText(tall, "art.bin", {{}, true});
    ASSERT_FALSE(cropped.error);
    EXPECT_EQ(screenDifferences(cropped.screen, testsupport::paintedScreen(tall)), "");
}

}  // namespace
}  // namespace kit
