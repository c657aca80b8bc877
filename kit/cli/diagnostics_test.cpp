/*
 * Checks how quoted names show plain, empty, UTF-8 and control-byte text.
 */
#include "kit/cli/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

TEST(Diagnostics, QuotedNameShowsNoControlByte) {
    EXPECT_EQ(quotedName("ZIP"), "\"ZIP\"");
    EXPECT_EQ(quotedName(""), "\"\"");
    EXPECT_EQ(quotedName("Caf\xc3\xa9 \"x\""), "\"Caf\xc3\xa9 \"x\"\"");  // as it is
    // The length 9 is given so that the closing zero byte is part of the name.
    EXPECT_EQ(quotedName(std::string("a\x1b[2Jb\x7f\n\0", 9)), "\"a?[2Jb???\"");
}

}  // namespace
}  // namespace kit
