/*
 * Checks the quoting for JSON and CSV and the conversion between CP437 and UTF-8 in both
 * directions. The quoting tests share one case type, an input with its exact output, and differ in
 * the function they call. The conversion tests spell glyphs as UTF-8 bytes, and the last one joins
 * both directions in a round trip.
 */
#include "kit/text_formats.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kit {
namespace {

// The suites pass no name generator, so gtest numbers the cases; name reaches the listing through
// PrintTo.
struct FormatCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Test listings show the case by its title.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class JsonStringCase : public ::testing::TestWithParam<FormatCase> {};
TEST_P(JsonStringCase, Escapes) {
    EXPECT_EQ(jsonString(GetParam().input), GetParam().expected);
}
// zero_byte gives its length, 3, since a plain literal would end at the zero. Bytes from 80h up
// come through as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringCase,
    ::testing::Values(
        FormatCase{"empty", "", "\"\""}, FormatCase{"plain", "plain text", "\"plain text\""},
        FormatCase{"quotes", "say \"hi\"", "\"say \\\"hi\\\"\""},
        FormatCase{"backslash", "C:\\DOS", "\"C:\\\\DOS\""},
        FormatCase{"zero_byte", std::string("a\0b", 3), "\"a\\u0000b\""},
        FormatCase{"control_codes", "tab\there\nline\x1b", "\"tab\\u0009here\\u000aline\\u001b\""},
        FormatCase{"delete", "\x7f", "\"\\u007f\""},
        FormatCase{"markup", "\"><img src=x onerror=alert(1)>",
                   "\"\\\"><img src=x onerror=alert(1)>\""},
        FormatCase{"utf8", "caf\xc3\xa9 \xe2\x98\xba", "\"caf\xc3\xa9 \xe2\x98\xba\""}));

class CsvFieldCase : public ::testing::TestWithParam<FormatCase> {};
TEST_P(CsvFieldCase, QuotesWhenNeeded) {
    EXPECT_EQ(csvField(GetParam().input), GetParam().expected);
}
// A lone CR or LF is enough for quotes, and so is a blank at the edge; the inner blanks of "<a> &
// b" are not.
INSTANTIATE_TEST_SUITE_P(Cases, CsvFieldCase,
                         ::testing::Values(FormatCase{"empty", "", ""},
                                           FormatCase{"plain", "Name", "Name"},
                                           FormatCase{"comma", "a,b", "\"a,b\""},
                                           FormatCase{"quotes", "say \"hi\"", "\"say \"\"hi\"\"\""},
                                           FormatCase{"line_feed", "two\nlines", "\"two\nlines\""},
                                           FormatCase{"carriage_return", "cr\r", "\"cr\r\""},
                                           FormatCase{"leading_blank", " padded", "\" padded\""},
                                           FormatCase{"markup", "<a> & b", "<a> & b"}));

TEST(Cp437ToUtf8, ControlCodesAreGlyphs) {
    // The length 4 keeps the 00h in the string. It comes out as a blank, and 1Bh as a left arrow.
    EXPECT_EQ(cp437ToUtf8(std::string("\x01\x7f\x00\x1b", 4)),
              "\xe2\x98\xba\xe2\x8c\x82 \xe2\x86\x90");
}

TEST(Cp437ToUtf8, UpperHalfAndAscii) {
    EXPECT_EQ(cp437ToUtf8("A\x82\xb0\xc9\xe1\xff"),
              "A\xc3\xa9\xe2\x96\x91\xe2\x95\x94\xc3\x9f\xc2\xa0");
}

// characters is given apart from cp437 because a character without a byte still counts: "5 €!" has
// 4 characters but 3 bytes.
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
    // In the last case FFh and the euro sign both lack a byte, and unmapped must stay with the
    // first, U+FFFD.
    for (const Utf8Case& c : cases) {
        const Cp437Text text = utf8ToCp437(c.utf8);
        EXPECT_EQ(text.bytes, c.cp437) << c.utf8;
        EXPECT_EQ(text.characters, c.characters) << c.utf8;
        EXPECT_EQ(text.unmapped, c.unmapped) << c.utf8;
    }
    std::string everyByte;
    // Starts at 1 because 00h shows as a blank, which would come back as 20h.
    for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(everyByte)).bytes, everyByte);
}

}  // namespace
}  // namespace kit
