/*
 * Tests the decoding and checking of field definition records. Most tests build records with
 * record, turn them into file content with fileOf and hand that to checkDefinitions. The
 * parameterised suite compares the whole list of problems, so the order, the wording and the
 * absence of further lines all count. The remaining tests cover a sound file, a warning that is
 * not a problem, and hand-written bytes that do not depend on the encoder.
 */
#include "kit/field_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kit {
namespace {

// Takes plain ints so that cases can pass literals, and narrows them to the 16-bit words of a
// record. The value is copied over a blank-filled array without a bounds check, so it must not be
// longer than defaultValue.
designer::FieldRecord record(int row, int column, int length, int numeric = 0, int necessary = 0,
                             const std::string& value = "") {
    designer::FieldRecord r;
    r.row = static_cast<std::int16_t>(row);
    r.column = static_cast<std::int16_t>(column);
    r.length = static_cast<std::int16_t>(length);
    r.numericFlag = static_cast<std::int16_t>(numeric);
    r.necessaryFlag = static_cast<std::int16_t>(necessary);
    r.defaultValue.fill(' ');
    std::copy(value.begin(), value.end(), r.defaultValue.begin());
    return r;
}

// Records follow each other without header or separator, so a file's size is 90 times their
// number; one record and "xyz" make the 93 bytes of the part record case.
std::string fileOf(const std::vector<designer::FieldRecord>& records) {
    std::string bytes;
    for (const auto& r : records) {
        const auto encoded = designer::encodeRecord(r);
        bytes.append(encoded.begin(), encoded.end());
    }
    return bytes;
}

struct CheckCase {
    const char* title;
    std::string content;
    std::vector<std::string> problems;
};

// Test listings show the case by its title.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.title;
}

class BadDefinitions : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BadDefinitions, NameEveryProblem) {
    EXPECT_EQ(checkDefinitions(GetParam().content, "FORM.DEF").problems, GetParam().problems);
}

// Row 4, columns 22 to 29. Placed before a bad record it shows that messages count records from 1;
// given twice, as in the length zero case, the second copy overlaps the first.
const designer::FieldRecord SOUND = record(4, 22, 8);

// The edges follow from the last column, column + length - 1. Column 75 with length 7 ends at 81,
// one too far. Column 10 with length 5 ends at 14, so a neighbour starting at 14 overlaps and one
// starting at 15 touches; one at 8 with length 2 ends at 9 and touches from the left. A single
// fault may yield two lines, as column 81 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDefinitions,
    ::testing::Values(
        CheckCase{"empty", "", {"FORM.DEF: empty"}},
        CheckCase{"part record",
                  fileOf({SOUND}) + "xyz",
                  {"FORM.DEF: size 93 bytes, not a whole number of 90-byte records"}},
        CheckCase{"too many records",
                  [] {
                      std::vector<designer::FieldRecord> many;
                      // The 21 records land on rows 1 to 21, one each, so none overlap and the
                      // count is the only problem.
                      for (int i = 0; i < 21; ++i) many.push_back(record(i % 24 + 1, 1, 5));
                      return fileOf(many);
                  }(),
                  {"FORM.DEF: 21 records, more than 20"}},
        CheckCase{"row zero", fileOf({SOUND, record(0, 5, 3)}), {"FORM.DEF: record 2: row 0"}},
        CheckCase{"row 25", fileOf({record(25, 5, 3)}), {"FORM.DEF: record 1: row 25"}},
        CheckCase{"negative row", fileOf({record(-1, 5, 3)}), {"FORM.DEF: record 1: row -1"}},
        CheckCase{"column zero", fileOf({record(3, 0, 3)}), {"FORM.DEF: record 1: column 0"}},
        CheckCase{"column 81",
                  fileOf({record(3, 81, 1)}),
                  {"FORM.DEF: record 1: column 81",
                   "FORM.DEF: record 1: runs past column 80 (column 81, length 1)"}},
        CheckCase{"length zero",
                  fileOf({SOUND, SOUND, record(9, 5, 0)}),
                  {"FORM.DEF: record 2: overlaps record 1", "FORM.DEF: record 3: length 0"}},
        CheckCase{"past column 80",
                  fileOf({record(3, 75, 7)}),
                  {"FORM.DEF: record 1: runs past column 80 (column 75, length 7)"}},
        CheckCase{
            "numeric flag", fileOf({record(3, 5, 2, 1)}), {"FORM.DEF: record 1: numeric flag 1"}},
        CheckCase{"necessary flag",
                  fileOf({record(3, 5, 2, 0, 256)}),
                  {"FORM.DEF: record 1: necessary flag 256"}},
        CheckCase{"overlap",
                  fileOf({record(3, 10, 5), record(3, 14, 2)}),
                  {"FORM.DEF: record 2: overlaps record 1"}},
        CheckCase{"touch on the right",
                  fileOf({record(3, 10, 5), record(3, 15, 2)}),
                  {"FORM.DEF: record 2: touches record 1"}},
        CheckCase{"touch on the left",
                  fileOf({record(3, 10, 5), record(3, 8, 2)}),
                  {"FORM.DEF: record 2: touches record 1"}},
        CheckCase{"several in one record",
                  fileOf({record(30, 0, -2, 5, 5)}),
                  {"FORM.DEF: record 1: row 30", "FORM.DEF: record 1: column 0",
                   "FORM.DEF: record 1: length -2", "FORM.DEF: record 1: numeric flag 5",
                   "FORM.DEF: record 1: necessary flag 5"}}));

// The first field ends at column 14, which leaves 15 free before the one at 16. The flags of -1
// and the row of 24 are also accepted, the latter being the last row allowed.
TEST(CheckDefinitions, SoundFileHasNoProblems) {
    // One free cell between two fields of a row is enough; the last column may be used.
    const auto check = checkDefinitions(
        fileOf({record(3, 10, 5, -1, -1), record(3, 16, 2), record(24, 80, 1)}), "F.DEF");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_TRUE(check.warnings.empty());
    EXPECT_EQ(check.records.size(), 3u);
}

TEST(CheckDefinitions, LongDefaultIsOnlyAWarning) {
    // The two trailing blanks do not count, so the warning speaks of 6 characters, not 8.
    const auto check = checkDefinitions(fileOf({record(3, 10, 4, 0, 0, "123456  ")}), "F.DEF");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.warnings,
              std::vector<std::string>{"F.DEF: record 1: warning: default value of 6 characters is "
                                       "longer than the field (4)"});
}

TEST(DecodeRecord, ReadsLittleEndianSignedWords) {
    std::string bytes(90, ' ');
    // The words are column, row, length, numeric flag and necessary flag, low byte first: 16 00 is
    // 22, and ff ff is -1, a set flag. The explicit size of 10 is needed because the literal
    // contains zero bytes, at the first of which the string would otherwise end.
    bytes.replace(0, 10, std::string("\x16\x00\x04\x00\x08\x00\xff\xff\x00\x00", 10));
    // The default value starts at byte 10; the blanks that fill the rest of the record are trimmed
    // by fieldsOf.
    bytes.replace(10, 5, "12345");
    const std::vector<Field> fields = fieldsOf({decodeRecord(bytes)});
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
}  // namespace kit
