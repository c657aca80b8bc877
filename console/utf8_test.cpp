/*
 * Checks UTF-8 decoding, encoding and whole-text validation against each other and against fixed
 * bytes. A table of byte strings drives the decoder through its three outcomes, and each row is
 * also passed to isUtf8, which loops over that decoder. The encoder is then run over the code
 * points and its output decoded again, while separate tests pin exact bytes. The tests share no
 * state, so their order does not matter.
 */
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_names.h"

namespace console {
namespace {

// One row of the decoder table. The bytes are a std::string because the NUL case holds a zero
// byte, which a plain C string would take as its end. The length matters for failures too: it is
// how far a reader must skip or how much was cut off.
struct DecodeCase {
    const char* title;
    std::string bytes;
    Utf8Status status;
    std::size_t length;
    char32_t codePoint;  // of a Character
};

constexpr Utf8Status CHARACTER = Utf8Status::Character;
constexpr Utf8Status MALFORMED = Utf8Status::Malformed;
constexpr Utf8Status TRUNCATED = Utf8Status::Truncated;

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, Reads) {
    const DecodeCase& c = GetParam();
    const Utf8Decoded decoded = decodeUtf8(c.bytes);
    EXPECT_EQ(decoded.status, c.status);
    EXPECT_EQ(decoded.length, c.length);
    if (c.status == CHARACTER) {
        EXPECT_EQ(decoded.codePoint, c.codePoint);
    }
    // Cutting at the reported length leaves out what follows the character, such as the x after A.
    // A malformed or truncated prefix must still be refused: E2 95 from the broken third byte is
    // an unfinished sequence by itself.
    EXPECT_EQ(isUtf8(c.bytes.substr(0, c.length)), c.status == CHARACTER);
}

// Titles become test names, which GoogleTest requires to be distinct within the suite. The last
// two rows mark a fine line: E0 alone is truncated because A0 could still follow, but E0 80 is
// malformed at length 1, since no further byte can mend it.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Decode,
    ::testing::Values(
        // Well formed, at the ends of each length; what follows is left alone.
        DecodeCase{"NUL", std::string(1, '\0'), CHARACTER, 1, 0},
        DecodeCase{"ascii", "Ax", CHARACTER, 1, U'A'},
        DecodeCase{"last of one byte", "\x7f", CHARACTER, 1, 0x7F},
        DecodeCase{"first of two bytes", "\xc2\x80", CHARACTER, 2, 0x80},
        DecodeCase{"two bytes", "\xc3\xa9x", CHARACTER, 2, U'é'},
        DecodeCase{"last of two bytes", "\xdf\xbf", CHARACTER, 2, 0x7FF},
        DecodeCase{"first of three bytes", "\xe0\xa0\x80", CHARACTER, 3, 0x800},
        DecodeCase{"three bytes", "\xe2\x95\x94", CHARACTER, 3, U'╔'},
        DecodeCase{"before the surrogates", "\xed\x9f\xbf", CHARACTER, 3, 0xD7FF},
        DecodeCase{"after the surrogates", "\xee\x80\x80", CHARACTER, 3, 0xE000},
        DecodeCase{"last of three bytes", "\xef\xbf\xbf", CHARACTER, 3, 0xFFFF},
        DecodeCase{"first of four bytes", "\xf0\x90\x80\x80", CHARACTER, 4, 0x10000},
        DecodeCase{"four bytes", "\xf0\x9f\x98\x80", CHARACTER, 4, U'\U0001F600'},
        DecodeCase{"last of Unicode", "\xf4\x8f\xbf\xbf", CHARACTER, 4, 0x10FFFF},
        // Stray continuation bytes and bytes that start nothing.
        DecodeCase{"stray continuation", "\x80", MALFORMED, 1, 0},
        DecodeCase{"stray continuation BF", "\xbf\x80", MALFORMED, 1, 0},
        DecodeCase{"lead F5", "\xf5\x80\x80\x80", MALFORMED, 1, 0},
        DecodeCase{"lead FE", "\xfe", MALFORMED, 1, 0},
        DecodeCase{"lead FF", "\xff", MALFORMED, 1, 0},
        // Overlong forms.
        DecodeCase{"overlong slash", "\xc0\xaf", MALFORMED, 1, 0},
        DecodeCase{"overlong C1", "\xc1\xbf", MALFORMED, 1, 0},
        DecodeCase{"overlong three", "\xe0\x80\xaf", MALFORMED, 1, 0},
        DecodeCase{"overlong three at 7FF", "\xe0\x9f\xbf", MALFORMED, 1, 0},
        DecodeCase{"overlong four", "\xf0\x8f\xbf\xbf", MALFORMED, 1, 0},
        // Surrogates and values past U+10FFFF.
        DecodeCase{"first surrogate", "\xed\xa0\x80", MALFORMED, 1, 0},
        DecodeCase{"last surrogate", "\xed\xbf\xbf", MALFORMED, 1, 0},
        DecodeCase{"past the last", "\xf4\x90\x80\x80", MALFORMED, 1, 0},
        // Broken off by a byte that cannot continue it: that byte starts what follows.
        DecodeCase{"missing continuation", "\xe2(x", MALFORMED, 1, 0},
        DecodeCase{"broken third byte", "\xe2\x95(", MALFORMED, 2, 0},
        DecodeCase{"broken fourth byte", "\xf0\x9f\x98\xc3", MALFORMED, 3, 0},
        DecodeCase{"two leads", "\xc3\xc3\xa9", MALFORMED, 1, 0},
        // Cut off by the end of the text, where more bytes could still make a character.
        DecodeCase{"cut after the lead", "\xc3", TRUNCATED, 1, 0},
        DecodeCase{"cut sequence", "\xe2\x95", TRUNCATED, 2, 0},
        DecodeCase{"cut four bytes", "\xf0\x9f\x98", TRUNCATED, 3, 0},
        DecodeCase{"cut before an overlong", "\xe0", TRUNCATED, 1, 0},
        DecodeCase{"cut overlong", "\xe0\x80", MALFORMED, 1, 0}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

TEST(Utf8Encode, RoundTripsEveryCharacter) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates would come back as U+FFFD, not as themselves, so the round trip cannot hold
        // for them.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        appendUtf8(text, c);
        const std::size_t expected = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // ASSERT ends the test at the first bad code point instead of reporting up to a million.
        // The cast makes the message show a number, as C++20 streams refuse char32_t.
        ASSERT_EQ(text.size(), expected) << std::hex << static_cast<unsigned>(c);
        const Utf8Decoded decoded = decodeUtf8(text);
        ASSERT_EQ(decoded.status, Utf8Status::Character) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(decoded.length, text.size()) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(decoded.codePoint, c) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Utf8Encode, WritesTheReplacementForWhatIsNoCharacter) {
    // Both ends of the surrogate range, the first value past Unicode and the largest 32-bit value.
    for (const char32_t c :
         {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        std::string text;
        appendUtf8(text, c);
        EXPECT_EQ(text, "\xef\xbf\xbd") << std::hex << static_cast<unsigned>(c);
    }
}

// A round trip would still pass if encoder and decoder shared a mistake; fixed bytes would not.
// For U+00E9, C0h with the top bits 3 gives C3, and 80h with the low six bits 29h gives A9.
TEST(Utf8Encode, WritesTheKnownBytes) {
    char bytes[UTF8_MAX_BYTES];
    ASSERT_EQ(encodeUtf8(U'é', bytes), 2u);
    // The encoder writes no terminating zero, so the length is given.
    EXPECT_EQ(std::string(bytes, 2), "\xc3\xa9");
    ASSERT_EQ(encodeUtf8(U'\U0001F600', bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "\xf0\x9f\x98\x80");
}

TEST(Utf8Valid, TakesWholeTextsOnly) {
    EXPECT_TRUE(isUtf8(""));
    // The e is written as \x65 because a hex escape takes in every hex digit after it, and a plain
    // e would join the 9f.
    EXPECT_TRUE(isUtf8("Gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x98\x80"));
    // A sequence merely cut off counts as invalid here, although the decoder reports it apart from
    // malformed bytes.
    EXPECT_FALSE(isUtf8("ok \xc3"));
    EXPECT_FALSE(isUtf8("ok \x80 ok"));
}

}  // namespace
}  // namespace console
