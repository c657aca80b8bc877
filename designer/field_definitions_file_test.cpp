/*
 * Checks the bytes that saving the designated fields leaves on disk. Most tests put records
 * straight into the field table with designate, save under the base name MENU in a scratch
 * directory, and compare MENU.DEF with records encoded one by one; one test goes through the
 * keyboard and a real designation instead. The others cover the cases around writing: no fields,
 * an older file of another size, a full table and a file that may not be written. Listing the
 * directory as well shows that a save leaves no second file behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "designer/field_table.h"
#include "tests/support/designer_test_support.h"
#include "tests/support/scratch_directory.h"

namespace designer {
namespace {

using namespace designer::test;
using Bytes = std::vector<std::uint8_t>;

// Takes numeric before necessary, the order of the words in the record, although the designer asks
// the two questions the other way round. The value must fit the default value's bytes, since the
// copy has no bound of its own.
FieldRecord record(int column, int row, int length, int numeric, int necessary,
                   std::string_view value) {
    FieldRecord field;
    field.column = static_cast<std::int16_t>(column);
    field.row = static_cast<std::int16_t>(row);
    field.length = static_cast<std::int16_t>(length);
    field.numericFlag = static_cast<std::int16_t>(numeric);
    field.necessaryFlag = static_cast<std::int16_t>(necessary);
    field.defaultValue.fill(' ');
    std::copy(value.begin(), value.end(), field.defaultValue.begin());
    return field;
}

Bytes bytesOf(const FieldRecord& field) {
    const auto encoded = encodeRecord(field);
    return Bytes(encoded.begin(), encoded.end());
}

class FieldDefinitionsFileTest : public DesignerTest {
protected:
    // Stays declared before directory, which is built from it: members are initialised in the
    // order of their declaration.
    const testsupport::ScratchDirectory scratch;
    const std::filesystem::path directory = scratch.path;
    std::string baseName;

    void SetUp() override {
        DesignerTest::SetUp();
        baseName = (directory / "MENU").string();
    }

    std::filesystem::path definitions() const { return directory / "MENU.DEF"; }

    static void designate(std::initializer_list<FieldRecord> fields) {
        for (const FieldRecord& field : fields) {
            // Before the increment, fieldCount is the index of the next free slot. Nothing here
            // checks the bound, so a test may designate at most MAX_FIELDS records.
            fieldTable()[static_cast<std::size_t>(state().fieldCount)] = field;
            ++state().fieldCount;
        }
    }

    static void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
        // The stream closes on return, so the bytes are in the file before a test saves over it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> filesInDirectory() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            // The iterator promises no order, so callers compare only with an empty list or a
            // single name.
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(FieldDefinitionsFileTest, RecordIsLittleEndianBlankFilled) {
    // Column 10, row 3, length 5, numeric 0 and necessary -1 (FFh FFh) take ten bytes; the value
    // starts at byte 10.
    Bytes expected = {0x0A, 0x00, 0x03, 0x00, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF, 'A', 'B', 'C'};
    expected.resize(FIELD_RECORD_BYTES, 0x20);
    EXPECT_EQ(bytesOf(record(10, 3, 5, 0, -1, "ABC")), expected);

    // Low byte first for every word, whatever the value.
    const Bytes words = bytesOf(record(0x0102, 0x0304, -2, -1, 0x7F80, ""));
    // 0102h gives 02 01 and -2 gives FE FF. The last word, 7F80h, shows that a flag is stored as
    // it stands and not reduced to 0 or -1.
    EXPECT_EQ(Bytes(words.begin(), words.begin() + 10),
              (Bytes{0x02, 0x01, 0x04, 0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0x80, 0x7F}));
}

TEST_F(FieldDefinitionsFileTest, DesignatedFieldSavedBesideImage) {
    // Row 5, column 20, stretched to column 29, default value HELLO, necessary, not numeric.
    state().cursorRow = 5;
    state().cursorCol = 20;
    // Nine Rights stretch the field from one cell to ten. The y answers the question about
    // necessary and the n the one about numeric, so the fourth word is 0 and the fifth is -1.
    keys.type(repeated(RIGHT, 9) + ENTER + "HELLO\r" + "yn");
    designateField();
    saveDefinitions(baseName);

    Bytes expected = {20, 0, 5, 0, 10, 0, 0, 0, 0xFF, 0xFF, 'H', 'E', 'L', 'L', 'O'};
    expected.resize(FIELD_RECORD_BYTES, ' ');
    EXPECT_EQ(readFile(definitions()), expected);
    EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"MENU.DEF"});
}

TEST_F(FieldDefinitionsFileTest, RecordsKeepTheOrderOfAcceptance) {
    // The rows run 9, 2, 9 and the columns 5, 40, 1, so sorting by screen position would give a
    // different file.
    const FieldRecord first = record(5, 9, 3, 0, 0, "");
    const FieldRecord second = record(40, 2, 10, -1, 0, "X");
    const FieldRecord third = record(1, 9, 2, 0, -1, "YZ");
    designate({first, second, third});
    saveDefinitions(baseName);

    Bytes expected = bytesOf(first);
    for (const FieldRecord& field : {second, third}) {
        const Bytes more = bytesOf(field);
        expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(readFile(definitions()), expected);
}

TEST_F(FieldDefinitionsFileTest, OldFileIsReplacedAsAWhole) {
    // The old file has 450 bytes and the new one 180, so a tail left from the old one would fail
    // the comparison.
    writeFile(definitions(), Bytes(5 * FIELD_RECORD_BYTES, 0x5A));
    const FieldRecord first = record(3, 4, 5, 0, 0, "new");
    const FieldRecord second = record(30, 4, 6, -1, -1, "");
    designate({first, second});
    saveDefinitions(baseName);

    Bytes expected = bytesOf(first);
    const Bytes more = bytesOf(second);
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(readFile(definitions()), expected);
    EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"MENU.DEF"});
}

TEST_F(FieldDefinitionsFileTest, NoFieldTouchesNoFile) {
    saveDefinitions(baseName);
    EXPECT_TRUE(filesInDirectory().empty());

    const Bytes old(3 * FIELD_RECORD_BYTES, 0x41);
    writeFile(definitions(), old);
    saveDefinitions(baseName);
    EXPECT_EQ(readFile(definitions()), old);
}

TEST_F(FieldDefinitionsFileTest, TwentyFieldsMake1800Bytes) {
    for (int row = 1; row <= MAX_FIELDS; ++row) designate({record(1, row, 4, 0, 0, "")});
    saveDefinitions(baseName);
    const Bytes saved = readFile(definitions());
    ASSERT_EQ(saved.size(), 1800u);
    EXPECT_EQ(Bytes(saved.end() - FIELD_RECORD_BYTES, saved.end()),
              bytesOf(record(1, 20, 4, 0, 0, "")));
}

TEST_F(FieldDefinitionsFileTest, ReadOnlyOldFileStopsAndIsKept) {
    const Bytes old(5 * FIELD_RECORD_BYTES, 0x5A);
    writeFile(definitions(), old);
    ASSERT_EQ(::chmod(definitions().c_str(), 0444), 0);
    designate({record(3, 4, 5, 0, 0, "")});

    // The block runs in a child process: its exit and its change of caseRunning do not reach this
    // process, while the file on disk is shared and can be checked afterwards.
    EXPECT_EXIT(
        {
            caseRunning = false;  // a failure stop is the expected end here
            saveDefinitions(baseName);
        },
        ::testing::ExitedWithCode(console::EXIT_FAILURE_STOP),
        "^Path/File access error in module ");
    EXPECT_EQ(readFile(definitions()), old);
    EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"MENU.DEF"});
}

}  // namespace
}  // namespace designer
