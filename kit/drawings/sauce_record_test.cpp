/*
 * Checks the splitting of a file and the meaning of the record's fields on files built in memory,
 * mostly as art followed by the output of sauceBytes. That output begins with a 1Ah byte, which
 * the splitting leaves at the end of the art.
 */
#include "kit/drawings/sauce_record.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/sauce_bytes.h"

namespace kit {
namespace {

using testsupport::sauceBytes;
using testsupport::SauceFields;

TEST(SauceRecord, NoRecordLeavesTheFileWhole) {
    const std::string art(300, 'x');
    // 300 bytes are enough for a record, so here the missing "SAUCE00" decides; the short text
    // below fails on its size.
    const SauceSplit split = splitSauce(art);
    EXPECT_EQ(split.content, art);
    EXPECT_FALSE(split.record);
    EXPECT_FALSE(splitSauce("SAUCE00").record);  // shorter than a record
}

TEST(SauceRecord, ReadsTheFieldsAndLeavesTheArt) {
    const std::string art = "\x1b[31mart";
    const std::string file = art + sauceBytes({1, 1, 80, 30, 0x01, {}});
    const SauceSplit split = splitSauce(file);
    ASSERT_TRUE(split.record);
    EXPECT_EQ(split.content, art + "\x1a");
    EXPECT_EQ(split.record->dataType, 1);
    EXPECT_EQ(split.record->fileType, 1);
    EXPECT_EQ(split.record->typeInfo1, 80);
    EXPECT_EQ(split.record->typeInfo2, 30);
    EXPECT_TRUE(iceColours(*split.record));
    EXPECT_EQ(sauceWidth(*split.record), 80);
}

TEST(SauceRecord, CommentBlockIsNotArt) {
    const std::string art = "art";
    const std::string file = art + sauceBytes({1, 1, 80, 25, 0, {"one", "two"}});
    const SauceSplit split = splitSauce(file);
    ASSERT_TRUE(split.record);
    EXPECT_EQ(split.record->commentLines, 2);
    EXPECT_EQ(split.content, art + "\x1a");
    EXPECT_FALSE(iceColours(*split.record));
}

TEST(SauceRecord, CommentCountWithoutItsBlockKeepsTheBytes) {
    // Dropping the leading 1Ah puts the record at index 0, so that 104 is the offset of its
    // comment count.
    std::string record = sauceBytes({1, 1, 80, 25, 0, {}}).substr(1);
    record[104] = 3;  // says three comment lines, but no COMNT block stands before it
    // 400 bytes have room for the 5 + 64 * 3 = 197 of a block, so the missing "COMNT" alone
    // decides.
    const std::string art(400, 'y');
    const std::string file = art + record;
    const SauceSplit split = splitSauce(file);
    ASSERT_TRUE(split.record);
    EXPECT_EQ(split.content, art);
}

TEST(SauceRecord, WidthOfEachDataType) {
    SauceRecord record;
    record.dataType = SAUCE_CHARACTER_DATA;
    record.typeInfo1 = 132;
    EXPECT_EQ(sauceWidth(record), 132);
    record.typeInfo1 = 0;
    EXPECT_EQ(sauceWidth(record), 80);
    record.dataType = SAUCE_BINARY_TEXT;
    record.fileType = 40;
    EXPECT_EQ(sauceWidth(record), 80);
    record.fileType = 80;
    EXPECT_EQ(sauceWidth(record), 160);
    // fileType is still 80 from above, so the data type alone empties the result.
    record.dataType = 6;  // XBin: its own header says
    EXPECT_FALSE(sauceWidth(record));
}

}  // namespace
}  // namespace kit
