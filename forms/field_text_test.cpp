/*
 * Pins the edges of both tests: the shortest numbers, near misses, and the bytes on either side of
 * the limit.
 */
#include "forms/field_text.h"

#include <gtest/gtest.h>

namespace forms {
namespace {

TEST(FieldTextTest, KnowsANumber) {
    for (const char* number : {"0", "12", "-3.5", "+7", ".5", "7.", "-.5"}) {
        EXPECT_TRUE(isNumber(number)) << number;
    }
    // No blanks are skipped and no exponent is known, so " 1" and "1e5" fail.
    for (const char* other : {"", "-", ".", "+.", "1.2.3", "1-2", "--1", " 1", "1e5", "12a"}) {
        EXPECT_FALSE(isNumber(other)) << other;
    }
}

TEST(FieldTextTest, ControlCodesAreNoText) {
    EXPECT_FALSE(isTextByte('\0'));
    EXPECT_FALSE(isTextByte('\x1f'));
    EXPECT_TRUE(isTextByte(' '));
    EXPECT_TRUE(isTextByte('\x7f'));
    EXPECT_TRUE(isTextByte('\xff'));
}

}  // namespace
}  // namespace forms
