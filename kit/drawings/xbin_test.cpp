/*
 * Builds XBin files byte by byte and checks what readXBin makes of them: the screen, the warnings
 * or the words of a refusal. One compressed image and its expected screen serve two tests, without
 * and with a palette, a font and the non-blink flag. The refused files form a table that runs
 * through one parameterised test.
 */
#include "kit/drawings/xbin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "tests/support/drawn_screen.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/test_names.h"

namespace kit {
namespace {

using testsupport::screenDifferences;
using testsupport::screenWith;

constexpr std::uint8_t PALETTE = 0x01, FONT = 0x02, COMPRESSED = 0x04, NON_BLINK = 0x08;

// The 11-byte header: XBIN, 1Ah, width, height, font height 16, flags.
std::string header(int width, int height, std::uint8_t flags) {
    // Joined as single chars, since a zero byte, such as the high byte of width 80, would end the
    // text of a literal early.
    return std::string("XBIN\x1a") + static_cast<char>(width & 0xFF) +
           static_cast<char>(width >> 8) + static_cast<char>(height & 0xFF) +
           static_cast<char>(height >> 8) + '\x10' + static_cast<char>(flags);
}

// A run's first byte: the kind in bits 6 and 7, the count minus 1 below.
std::string run(int kind, int count) {
    // count must be 1 to 64: run(3, 64) gives 0xFF and run(2, 6) gives 0x85.
    return std::string(1, static_cast<char>(kind << 6 | (count - 1)));
}

// Row 1 in all four kinds of run, row 2 in one repeated pair with the blink bit.
std::string compressedRows() {
    // Row 1 has 64 + 4 + 6 + 6 = 80 cells and row 2 has 64 + 16 = 80, so both end exactly with a
    // run, as decompressRow demands.
    std::string data;
    data += run(3, 64) + std::string("A\x1e");                     // both: 64 cells
    data += run(0, 4) + std::string("w\x01x\x02y\x03z\x04");       // raw: 4 pairs
    data += run(1, 6) + std::string("-\x10\x20\x30\x40\x50\x60");  // character: 6 attributes
    // The literal is in two parts because a hex escape takes in every hex digit after it, and the
    // letters a to f are hex digits.
    data += run(2, 6) + std::string(
                            "\x4f"
                            "abcdef");                                 // attribute: 6 characters
    data += run(3, 64) + std::string(" \x07") + run(3, 16) + "#\x9a";  // row 2
    return data;
}

std::string compressedExpected() {
    // The 0x9A of row 2 is expected as 0x1A, since bit 7 is lost both as blink and as a bright
    // background. The 64 blanks before it are in 0x07 like the rest of the screen and need no
    // entry.
    return screenWith(0x07, {{1, 1, std::string(64, 'A'), 0x1E},
                             {1, 65, "w", 0x01},
                             {1, 66, "x", 0x02},
                             {1, 67, "y", 0x03},
                             {1, 68, "z", 0x04},
                             {1, 69, "-", 0x10},
                             {1, 70, "-", 0x20},
                             {1, 71, "-", 0x30},
                             {1, 72, "-", 0x40},
                             {1, 73, "-", 0x50},
                             {1, 74, "-", 0x60},
                             {1, 75, "abcdef", 0x4F},
                             {2, 65, std::string(16, '#'), 0x1A}});
}

TEST(XBin, RawImage) {
    std::string data;
    for (int cell = 0; cell < 160; ++cell) {
        data += static_cast<char>(cell);
        // The cast keeps the low byte: cell 86 gives 258, stored as 2. Some attributes have bit 7
        // set, which without the non-blink flag brings no warning.
        data += static_cast<char>(cell * 3);
    }
    const DrawingRead read = readXBin(header(80, 2, 0) + data, "logo.xb", {});
    ASSERT_FALSE(read.error) << read.error->message;
    std::string expected = testsupport::filledScreen(' ', 0x07);
    expected.replace(0, data.size(), testsupport::paintedScreen(data));
    EXPECT_EQ(screenDifferences(read.screen, expected), "");
    EXPECT_TRUE(read.warnings.empty());
}

TEST(XBin, CompressedImageInEveryKindOfRun) {
    const DrawingRead read = readXBin(header(80, 2, COMPRESSED) + compressedRows(), "logo.xb", {});
    ASSERT_FALSE(read.error) << read.error->message;
    EXPECT_EQ(screenDifferences(read.screen, compressedExpected()), "");
    EXPECT_TRUE(read.warnings.empty());
}

TEST(XBin, PaletteAndFontSkippedWithWarnings) {
    const std::string palette(48, '\x3f');
    const std::string font(16 * 256, '\xff');
    const std::string file =
        header(80, 2, PALETTE | FONT | COMPRESSED | NON_BLINK) + palette + font + compressedRows();
    const DrawingRead read = readXBin(file, "logo.xb", {});
    ASSERT_FALSE(read.error) << read.error->message;
    // The same screen as without palette and font shows that exactly 48 + 4096 bytes are skipped;
    // one more or less would put a wrong byte in the place of the first run's lead.
    EXPECT_EQ(screenDifferences(read.screen, compressedExpected()), "");
    // The 16 cells are those of the # run, whose attribute is the only one here with bit 7 set.
    EXPECT_EQ(read.warnings,
              (std::vector<std::string>{
                  "logo.xb: its own palette is not kept", "logo.xb: its own font is not kept",
                  "logo.xb: 16 cells with a bright background were given its dark form"}));
}

struct RefusedXBin {
    const char* title;
    std::string file;
    std::string message;
};

// Test listings show the case by its title.
void PrintTo(const RefusedXBin& c, std::ostream* out) {
    *out << c.title;
}

class XBinRefused : public ::testing::TestWithParam<RefusedXBin> {};

TEST_P(XBinRefused, SaysWhy) {
    const DrawingRead read = readXBin(GetParam().file, "logo.xb", {});
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->message, GetParam().message);
}

// The file "XBIN" is too short for a header; 20 times x is long enough but lacks the id. The early
// raw end has 322 bytes, two rows of 160 and 2 bytes of row 3. The font has 100 of its 4096 bytes.
// The long run makes 64 + 17 = 81 cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, XBinRefused,
    ::testing::Values(
        RefusedXBin{"no header", "XBIN", "logo.xb: not an XBin file (no XBIN header)"},
        RefusedXBin{"another file", std::string(20, 'x'),
                    "logo.xb: not an XBin file (no XBIN header)"},
        RefusedXBin{"width", header(132, 1, 0), "logo.xb: 132 columns; a screen has 80"},
        RefusedXBin{"raw data ends early", header(80, 3, 0) + std::string(161 * 2, 'a'),
                    "logo.xb: the image data ends in row 3 of 3"},
        RefusedXBin{"compressed data ends early", header(80, 2, COMPRESSED) + run(3, 64) + "A",
                    "logo.xb: the image data ends in row 1 of 2"},
        RefusedXBin{"font ends early", header(80, 1, FONT) + std::string(100, 'f'),
                    "logo.xb: the image data ends in row 1 of 1"},
        RefusedXBin{"run past the row's end",
                    header(80, 1, COMPRESSED) + run(3, 64) + "A\x07" + run(3, 17) + "B\x07",
                    "logo.xb: a compressed run passes the end of row 1"},
        RefusedXBin{"30 rows",
                    header(80, 30, COMPRESSED) +
                        [] {
                            // Whole rows of 64 + 16 cells, so that the number of rows is the one
                            // thing to refuse.
                            std::string rows;
                            for (int row = 0; row < 30; ++row)
                                rows += run(3, 64) + "x\x07" + run(3, 16) + "y\x07";
                            return rows;
                        }(),
                    "logo.xb: 30 rows; a screen has 25 (--crop keeps rows 1 to 25)"}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

}  // namespace
}  // namespace kit
