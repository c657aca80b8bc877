/*
 * Checks the JSON and CSV writers with tables of inputs and exact expected outputs, and the CP437
 * conversion with two direct comparisons. The two tables share one case type, and a parameterised
 * test runs once for each entry.
 */
#include "kit/records/text_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "tests/support/test_names.h"

namespace kit {
namespace {

using testsupport::PrintTo;

// The texts are std::string rather than const char* so that a case can hold a zero byte.
struct FormatCase {
    const char* title;
    std::string input;
    std::string expected;
};

class JsonStringCase : public ::testing::TestWithParam<FormatCase> {};
TEST_P(JsonStringCase, Escapes) {
    EXPECT_EQ(jsonString(GetParam().input), GetParam().expected);
}
// The zero_byte input gives its length, 3, since a plain literal would end at the "a". The utf8
// case expects its bytes back unescaped.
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
// The line feed stays a raw byte inside the quotes. The markup text comes back as it is, because
// its blanks are inside it and it has no comma or quote.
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
    // The length of 4 keeps the zero byte in the input; it is expected as a blank.
    EXPECT_EQ(console::cp437ToUtf8(std::string("\x01\x7f\x00\x1b", 4)),
              "\xe2\x98\xba\xe2\x8c\x82 \xe2\x86\x90");
}

TEST(Cp437ToUtf8, UpperHalfAndAscii) {
    // One input byte may become several: 82h is expected as C3 A9, and B0h as the three bytes E2
    // 96 91.
    EXPECT_EQ(console::cp437ToUtf8("A\x82\xb0\xc9\xe1\xff"),
              "A\xc3\xa9\xe2\x96\x91\xe2\x95\x94\xc3\x9f\xc2\xa0");
}

}  // namespace
}  // namespace kit
