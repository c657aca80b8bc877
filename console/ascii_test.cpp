/*
 * Checks that case folding touches ASCII letters alone and that trimming takes only end blanks.
 */
#include "console/ascii.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(Ascii, CaseIsIgnoredForAToZOnly) {
    EXPECT_TRUE(equalIgnoringAsciiCase("Host: EXAMPLE", "host: example"));
    EXPECT_FALSE(equalIgnoringAsciiCase("abc", "abcd"));
    // A9h and 89h differ by 20h, as a and A do; masking that bit would match them.
    EXPECT_FALSE(equalIgnoringAsciiCase("\xc3\xa9", "\xc3\x89"));  // é and É stay apart
    EXPECT_FALSE(equalIgnoringAsciiCase("@", "`"));                // 40h and 60h
}

TEST(Ascii, TrailingBlanksGoOthersStay) {
    EXPECT_EQ(withoutTrailingBlanks("Ann  "), "Ann");
    // Nothing but blanks: npos + 1 wraps to 0, so substr keeps nothing.
    EXPECT_EQ(withoutTrailingBlanks("  "), "");
    EXPECT_EQ(withoutTrailingBlanks(""), "");
    EXPECT_EQ(withoutTrailingBlanks(" a b "), " a b");
    EXPECT_EQ(withoutTrailingBlanks("tab\t"), "tab\t");  // only blanks
}

}  // namespace
}  // namespace console
