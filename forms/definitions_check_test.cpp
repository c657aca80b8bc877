/*
 * Feeds record bytes built in memory to checkDefinitions and compares the exact wording and order
 * of the lines it returns, so a changed phrase fails here as surely as a missed rule. A table of
 * unsound contents looks at the problems alone, while separate tests hold that a doubtful default
 * value gives a warning and leaves the problems empty. defaultFault is also tried directly. The
 * last test goes from raw bytes through decodeRecord and fieldsOf, which fixes the byte layout
 * without the help of definitionBytes.
 */
#include "forms/definitions_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/definition_bytes.h"
#include "tests/support/test_names.h"

namespace forms {
namespace {

using testsupport::definitionBytes;
using testsupport::DefinitionSpec;
using testsupport::PrintTo;

struct CheckCase {
    const char* title;
    std::string content;
    // Compared as a whole list: a line too many, or two lines in the other order, fails the case.
    std::vector<std::string> problems;
};

class BadDefinitions : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BadDefinitions, NameEveryProblem) {
    EXPECT_EQ(checkDefinitions(GetParam().content, "FORM.DEF").problems, GetParam().problems);
}

// The values stand as row, column, length, numeric flag, necessary flag and default value: row
// first, although a record in the file holds its column first. This one covers columns 22 to 29 of
// row 4.
const DefinitionSpec SOUND{4, 22, 8, 0, 0, ""};

// The numbers sit just past each limit. A field at column 75 of length 7 ends at 75 + 7 - 1 = 81.
// For overlap, columns 10 to 14 and 14 to 15 share column 14; for touching, the second field
// starts at 15 or ends at 9, with no free cell between. Within one record the lines come in the
// order row, column, length, numeric flag, necessary flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDefinitions,
    ::testing::Values(
        CheckCase{"empty", "", {"FORM.DEF: empty"}},
        CheckCase{"part record",
                  definitionBytes({SOUND}) + "xyz",
                  {"FORM.DEF: size 93 bytes, not a whole number of 90-byte records"}},
        CheckCase{"too many records",
                  [] {
                      // Rows 1 to 21 get one field each, so no two fields share a row and the
                      // count is the sole problem expected.
                      std::vector<DefinitionSpec> many;
                      for (int i = 0; i < 21; ++i)
                          many.push_back({static_cast<std::int16_t>(i % 24 + 1), 1, 5, 0, 0, ""});
                      return definitionBytes(many);
                  }(),
                  {"FORM.DEF: 21 records, more than 20"}},
        CheckCase{"row zero",
                  definitionBytes({SOUND, {0, 5, 3, 0, 0, ""}}),
                  {"FORM.DEF: record 2: row 0"}},
        CheckCase{
            "row 25", definitionBytes({{25, 5, 3, 0, 0, ""}}), {"FORM.DEF: record 1: row 25"}},
        CheckCase{"negative row",
                  definitionBytes({{-1, 5, 3, 0, 0, ""}}),
                  {"FORM.DEF: record 1: row -1"}},
        CheckCase{"column zero",
                  definitionBytes({{3, 0, 3, 0, 0, ""}}),
                  {"FORM.DEF: record 1: column 0"}},
        CheckCase{"column 81",
                  definitionBytes({{3, 81, 1, 0, 0, ""}}),
                  {"FORM.DEF: record 1: column 81",
                   "FORM.DEF: record 1: runs past column 80 (column 81, length 1)"}},
        CheckCase{"length zero",
                  definitionBytes({SOUND, SOUND, {9, 5, 0, 0, 0, ""}}),
                  {"FORM.DEF: record 2: overlaps record 1", "FORM.DEF: record 3: length 0"}},
        CheckCase{"past column 80",
                  definitionBytes({{3, 75, 7, 0, 0, ""}}),
                  {"FORM.DEF: record 1: runs past column 80 (column 75, length 7)"}},
        CheckCase{"numeric flag",
                  definitionBytes({{3, 5, 2, 1, 0, ""}}),
                  {"FORM.DEF: record 1: numeric flag 1"}},
        CheckCase{"necessary flag",
                  definitionBytes({{3, 5, 2, 0, 256, ""}}),
                  {"FORM.DEF: record 1: necessary flag 256"}},
        CheckCase{"overlap",
                  definitionBytes({{3, 10, 5, 0, 0, ""}, {3, 14, 2, 0, 0, ""}}),
                  {"FORM.DEF: record 2: overlaps record 1"}},
        CheckCase{"touch on the right",
                  definitionBytes({{3, 10, 5, 0, 0, ""}, {3, 15, 2, 0, 0, ""}}),
                  {"FORM.DEF: record 2: touches record 1"}},
        CheckCase{"touch on the left",
                  definitionBytes({{3, 10, 5, 0, 0, ""}, {3, 8, 2, 0, 0, ""}}),
                  {"FORM.DEF: record 2: touches record 1"}},
        CheckCase{"several in one record",
                  definitionBytes({{30, 0, -2, 5, 5, ""}}),
                  {"FORM.DEF: record 1: row 30", "FORM.DEF: record 1: column 0",
                   "FORM.DEF: record 1: length -2", "FORM.DEF: record 1: numeric flag 5",
                   "FORM.DEF: record 1: necessary flag 5"}}));

// The first field covers columns 10 to 14 and the second starts at 16. The first also carries -1
// in both flags, the one value besides 0 that passes.
TEST(CheckDefinitions, SoundFileHasNoProblems) {
    // One free cell between two fields of a row is enough; the last column may be used.
    const auto check = checkDefinitions(
        definitionBytes({{3, 10, 5, -1, -1, ""}, {3, 16, 2, 0, 0, ""}, {24, 80, 1, 0, 0, ""}}),
        "F.DEF");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_TRUE(check.warnings.empty());
    EXPECT_EQ(check.records.size(), 3u);
}

// The two trailing blanks do not count: the value is measured as 6 characters against a length of
// 4.
TEST(CheckDefinitions, LongDefaultIsOnlyAWarning) {
    const auto check = checkDefinitions(definitionBytes({{3, 10, 4, 0, 0, "123456  "}}), "F.DEF");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.warnings,
              std::vector<std::string>{"F.DEF: record 1: warning: default value of 6 characters is "
                                       "longer than the field (4)"});
}

struct DefaultCase {
    const char* value;
    bool numeric;
    DefaultFault::Kind kind;
    char code;
};

// An empty value is no fault even in a numeric field, although isNumber refuses empty text. Where
// a value holds two control codes, 01h and 1Fh, the first is the one reported. Bytes from 80h up
// must pass, also where char is signed and they compare as negative.
const DefaultCase DEFAULT_CASES[] = {
    {"", true, DefaultFault::NONE, 0},
    {"-12.5", true, DefaultFault::NONE, 0},
    {"123456789012", true, DefaultFault::NONE, 0},  // only too long: cut, not refused
    {"12a", true, DefaultFault::NOT_A_NUMBER, 0},
    {"1-2", true, DefaultFault::NOT_A_NUMBER, 0},
    {"-", true, DefaultFault::NOT_A_NUMBER, 0},
    {"ab\x82 \xff", false, DefaultFault::NONE, 0},
    {"ab\x01\x1f", false, DefaultFault::CONTROL_CODE, '\x01'},
    {"\x7f", false, DefaultFault::NONE, 0},
};

TEST(CheckDefinitions, KnowsTheDefaultsAFieldWouldRefuse) {
    for (const DefaultCase& c : DEFAULT_CASES) {
        const DefaultFault fault = defaultFault(c.value, c.numeric);
        // EXPECT goes on after a failure, so the value is printed to tell which row of the table
        // failed.
        EXPECT_EQ(fault.kind, c.kind) << c.value;
        EXPECT_EQ(fault.code, c.code) << c.value;
    }
}

// Both values are shorter than their fields of 4, so no line about length joins the expected ones.
TEST(CheckDefinitions, RefusedDefaultIsOnlyAWarning) {
    const auto check = checkDefinitions(
        definitionBytes({{3, 10, 4, -1, 0, "x1"}, {4, 10, 4, 0, 0, "\x1a\x82"}}), "F.DEF");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.warnings,
              (std::vector<std::string>{
                  "F.DEF: record 1: warning: default value \"x1\" of a numeric field is not a "
                  "number",
                  "F.DEF: record 2: warning: default value holds the control code 1Ah, which "
                  "the field does not take"}));
}

TEST(DecodeRecord, ReadsLittleEndianSignedWords) {
    // Blanks fill the record first, so the default value has trailing blanks for fieldsOf to
    // remove.
    std::string bytes(90, ' ');
    // The words are column, row, length, numeric flag and necessary flag: 16h 00h is 22, FFh FFh
    // is -1. The explicit size of 10 is needed because the literal holds zero bytes, and without
    // it the string would end at the first one.
    bytes.replace(0, 10, std::string("\x16\x00\x04\x00\x08\x00\xff\xff\x00\x00", 10));
    bytes.replace(10, 5, "12345");
    const std::vector<Field> fields = fieldsOf({decodeRecord(bytes)});
    // ASSERT leaves the test here, before fields[0] is read from an empty vector.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].number, 1);
    EXPECT_EQ(fields[0].col, 22);
    EXPECT_EQ(fields[0].row, 4);
    EXPECT_EQ(fields[0].length, 8);
    EXPECT_TRUE(fields[0].numeric);
    EXPECT_FALSE(fields[0].necessary);
    EXPECT_EQ(fields[0].defaultValue, "12345");
}

}  // namespace
}  // namespace forms
