#include "kit/text_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

struct FormatCase {
    std::string input;
    std::string expected;
};

class JsonStringCase : public ::testing::TestWithParam<FormatCase> {};
TEST_P(JsonStringCase, Escapes) {
    EXPECT_EQ(jsonString(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringCase,
    ::testing::Values(FormatCase{"", "\"\""}, FormatCase{"plain text", "\"plain text\""},
                      FormatCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                      FormatCase{"C:\\DOS", "\"C:\\\\DOS\""},
                      FormatCase{std::string("a\0b", 3), "\"a\\u0000b\""},
                      FormatCase{"tab\there\nline\x1b", "\"tab\\u0009here\\u000aline\\u001b\""},
                      FormatCase{"\x7f", "\"\\u007f\""},
                      FormatCase{"\"><img src=x onerror=alert(1)>",
                                 "\"\\\"><img src=x onerror=alert(1)>\""},
                      FormatCase{"caf\xc3\xa9 \xe2\x98\xba", "\"caf\xc3\xa9 \xe2\x98\xba\""}));

class CsvFieldCase : public ::testing::TestWithParam<FormatCase> {};
TEST_P(CsvFieldCase, QuotesWhenNeeded) {
    EXPECT_EQ(csvField(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFieldCase,
    ::testing::Values(FormatCase{"", ""}, FormatCase{"Name", "Name"}, FormatCase{"a,b", "\"a,b\""},
                      FormatCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                      FormatCase{"two\nlines", "\"two\nlines\""}, FormatCase{"cr\r", "\"cr\r\""},
                      FormatCase{" padded", "\" padded\""}, FormatCase{"<a> & b", "<a> & b"}));

TEST(Cp437ToUtf8, ControlCodesAreGlyphs) {
    EXPECT_EQ(cp437ToUtf8(std::string("\x01\x7f\x00\x1b", 4)),
              "\xe2\x98\xba\xe2\x8c\x82 \xe2\x86\x90");
}

TEST(Cp437ToUtf8, UpperHalfAndAscii) {
    EXPECT_EQ(cp437ToUtf8("A\x82\xb0\xc9\xe1\xff"),
              "A\xc3\xa9\xe2\x96\x91\xe2\x95\x94\xc3\x9f\xc2\xa0");
}

}  // namespace
}  // namespace kit
