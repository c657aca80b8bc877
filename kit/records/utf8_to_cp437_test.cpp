/*
 * Holds the conversion from UTF-8 to code page 437 against console::cp437ToUtf8, byte by byte, and
 * against fixed texts whose problems are known. Two tests ask about single characters, the others
 * about whole texts through utf8ToCp437 and fieldCellsOf.
 */
#include "kit/records/utf8_to_cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/utf8.h"
#include "kit/records/text_formats.h"

namespace kit {
namespace {

// Every byte's glyph, as scrkit prints it, comes back as the byte; 00h, a blank, as 20h.
TEST(Cp437ByteFor, InvertsTheGlyphsScrkitPrints) {
    for (int byte = 0; byte < 256; ++byte) {
        // Built by count and character, so that byte 0 makes a string of one character and not an
        // empty one.
        const std::string glyph = console::cp437ToUtf8(std::string(1, static_cast<char>(byte)));
        const console::Utf8Decoded character = console::decodeUtf8(glyph);
        ASSERT_EQ(character.status, console::Utf8Status::Character) << byte;
        EXPECT_EQ(character.length, glyph.size()) << byte;
        EXPECT_EQ(cp437ByteFor(character.codePoint), byte == 0 ? 0x20 : byte) << byte;
    }
}

TEST(Cp437ByteFor, RefusesControlsAndStrangers) {
    // Those below U+0020 fall to the range test in cp437ByteFor, the last three to the code page
    // having no byte for them.
    for (const char32_t c :
         {U'\0', U'\t', U'\n', U'\x1b', U'\x1f', U'\u0085', U'\u20ac', U'\U0001F600'}) {
        EXPECT_FALSE(cp437ByteFor(c)) << static_cast<unsigned>(c);
    }
    EXPECT_EQ(cp437ByteFor(U'\x7f'), 0x7F);  // DEL is no C0 control: the house's byte
}

TEST(Utf8ToCp437, ConvertsOrNamesTheFirstProblem) {
    EXPECT_EQ(utf8ToCp437("\xe2\x95\x94\xe2\x95\x90 \xc3\xa9\xe2\x98\xba").bytes,
              "\xc9\xcd \x82\x01");
    EXPECT_EQ(utf8ToCp437("price \xe2\x82\xac").problem, "U+20AC '€' has no code page 437 form");
    // The text ends inside a character, and the message names the byte that began it.
    EXPECT_EQ(utf8ToCp437("a\xc3").problem, "invalid UTF-8 byte C3h");
    EXPECT_EQ(utf8ToCp437("a\tb").problem, "control character U+0009 is not allowed");
    EXPECT_EQ(utf8ToCp437("\xc2\x85").problem, "U+0085 has no code page 437 form");
    EXPECT_EQ(utf8ToCp437("\xf0\x9f\x98\x80").problem,
              "U+1F600 '\xf0\x9f\x98\x80' has no code page 437 form");
}

// A text and what fieldCellsOf gives for it. cp437 may be shorter than characters, because a
// character without a byte is still counted.
struct Utf8Case {
    std::string utf8;
    std::string cp437;
    std::size_t characters;
    std::optional<char32_t> unmapped;
};

TEST(Utf8ToCp437, TakesBackWhatCp437ToUtf8Gives) {
    const Utf8Case cases[] = {
        {"", "", 0, std::nullopt},
        {"Ann 7", "Ann 7", 5, std::nullopt},
        {"caf\xc3\xa9 \xe2\x98\xba\xe2\x8c\x82", "caf\x82 \x01\x7f", 7, std::nullopt},
        {"5 \xe2\x82\xac!", "5 !", 4, 0x20AC},  // no euro sign in code page 437
        {"a\tb\x7f", "ab", 4, 0x09},            // control characters are no glyphs
        {"x\xc3", "x", 2, 0xFFFD},              // cut off inside a character
        {"\xff\xe2\x82\xac", "", 2, 0xFFFD},    // not UTF-8, then the euro sign
    };
    for (const Utf8Case& c : cases) {
        const FieldCells text = fieldCellsOf(c.utf8);
        EXPECT_EQ(text.bytes, c.cp437) << c.utf8;
        EXPECT_EQ(text.characters, c.characters) << c.utf8;
        EXPECT_EQ(text.unmapped, c.unmapped) << c.utf8;
    }
    std::string everyByte;
    // Starts at 1 because 00h would come back as 20h and spoil the comparison. 7Fh can take part:
    // it is printed as ⌂, whereas fieldCellsOf refuses only the DEL character itself.
    for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    EXPECT_EQ(fieldCellsOf(console::cp437ToUtf8(everyByte)).bytes, everyByte);
}

}  // namespace
}  // namespace kit
