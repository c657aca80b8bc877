#include "kit/drawings/nearest_glyph.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "kit/records/utf8_to_cp437.h"

namespace kit {
namespace {

// Each character the table draws near lacks a code page 437 form, and its stand-in has one;
// a character with a form of its own is never replaced.
TEST(NearestGlyph, StandInsHaveFormsAndReplaceOnlyWhatLacksOne) {
    int replaced = 0;
    for (char32_t c = 0x20; c < 0x3000; ++c) {
        const std::optional<char32_t> standIn = nearestDrawnCharacter(c);
        if (!standIn) continue;
        ++replaced;
        EXPECT_FALSE(cp437ByteFor(c)) << std::hex << static_cast<unsigned>(c);
        EXPECT_TRUE(cp437ByteFor(*standIn)) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(replaced, 125);
}

TEST(NearestGlyph, EachFamily) {
    // Heavy and mixed box drawing, rounded corners, dashes, half lines, quadrants and eighths,
    // typographic dashes and quotes; each over the stand-in it is drawn as.
    const std::u32string from = U"┏━┃┛┿╋┝┥┯┷╭╮╯╰┄┋╍╏╸╿▖▝▜▚▆▇▋–—−‘’“„›";
    const std::u32string to = U"┌─│┘┼┼├┤┬┴┌┐┘└─│─│─│▄▀██▄█▌---''\"\">";
    ASSERT_EQ(from.size(), to.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        EXPECT_EQ(nearestDrawnCharacter(from[i]), to[i]) << i;
    }
    // No near form, or one of code page 437's own.
    for (const char32_t c : std::u32string_view(U"€▁…‖─╬▀a")) {
        EXPECT_EQ(nearestDrawnCharacter(c), std::nullopt) << static_cast<unsigned>(c);
    }
}

TEST(NearestGlyph, Message) {
    EXPECT_EQ(drawnAsMessage(U'┏', U'┌'), "U+250F '┏' drawn as '┌'");
    EXPECT_EQ(drawnAsMessage(U'’', U'\''), "U+2019 '’' drawn as '''");
}

}  // namespace
}  // namespace kit
