// The designer as a whole: a screen image, a script of keys on its standard input, and the
// ".DEF" file it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/definition_bytes.h"
#include "tests/support/failure_report.h"
#include "tests/support/key_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"

namespace {

using Bytes = std::string;
using testsupport::ALT_F;
using testsupport::definitionBytes;
using testsupport::DOWN;
using testsupport::ENTER;
using testsupport::ESC;
using testsupport::LEFT;
using testsupport::readFileBytes;
using testsupport::RIGHT;
using testsupport::UP;
using testsupport::writeFileBytes;

// Keys for a whole session, with the designer's cursor followed as the keys move it.
struct Session {
    int row = 1;
    int col = 1;
    std::string keys;

    Session& to(int newRow, int newCol) {
        for (; row < newRow; ++row) keys += DOWN;
        for (; row > newRow; --row) keys += UP;
        for (; col < newCol; ++col) keys += RIGHT;
        for (; col > newCol; --col) keys += LEFT;
        return *this;
    }
    // Alt+F at (row, col), the field stretched to length cells, Enter, the default value,
    // then the answers to "necessary?" and "numeric?".
    Session& field(int atRow, int atCol, int length, const std::string& value, char necessary,
                   char numeric) {
        to(atRow, atCol);
        keys += ALT_F;
        for (int i = 1; i < length; ++i) keys += RIGHT;
        keys += ENTER + value + "\r" + necessary + numeric;
        col = std::min(col + length, 80);
        return *this;
    }
    // Alt+F refused with a message box, which takes one key.
    Session& refused(int atRow, int atCol) {
        to(atRow, atCol);
        keys += ALT_F + "x";
        return *this;
    }
    // A field stretched and then abandoned with Esc; the message box takes one key.
    Session& abandoned(int atRow, int atCol, int length) {
        to(atRow, atCol);
        keys += ALT_F;
        for (int i = 1; i < length; ++i) keys += RIGHT;
        keys += ESC + "x";
        return *this;
    }
    std::string end() const { return keys + ESC; }
};

class DesignerFieldsTest : public ::testing::Test {
protected:
    testsupport::ScratchDirectory scratch;

    void SetUp() override {
        // A screen image of letters in light grey on black.
        std::string screen = testsupport::filledScreen(' ', 0x07);
        for (int cell = 0; cell < testsupport::SCREEN_BYTES / 2; ++cell) {
            screen[static_cast<std::size_t>(2 * cell)] = static_cast<char>('A' + cell % 26);
        }
        writeFileBytes(scratch.path / "MENU.SCR", testsupport::imageFile(screen));
    }

    std::filesystem::path definitions() const { return scratch.path / "MENU.DEF"; }

    // Runs kovrix MENU in the directory with the keys as its standard input; returns its
    // exit status, or -1 when it did not exit normally.
    int runDesigner(const std::string& keys) const {
        const testsupport::RunResult run =
            testsupport::runProgram({KOVRIX_PATH, {"MENU"}, keys, scratch.path});
        return run.timedOut ? -1 : run.exitStatus;
    }
};

TEST_F(DesignerFieldsTest, TypicalRunWritesOneRecord) {
    ASSERT_EQ(runDesigner(Session{}.field(5, 20, 10, "HELLO", 'y', 'n').end()), 0);
    EXPECT_EQ(readFileBytes(definitions()), definitionBytes({{5, 20, 10, 0, -1, "HELLO"}}));
}

TEST_F(DesignerFieldsTest, RecordBytesOfOneField) {
    ASSERT_EQ(runDesigner(Session{}.field(3, 10, 5, "ABC", 'Y', 'N').end()), 0);
    Bytes expected("\x0A\x00\x03\x00\x05\x00\x00\x00\xFF\xFF\x41\x42\x43", 13);
    expected.resize(90, 0x20);
    EXPECT_EQ(readFileBytes(definitions()), expected);
}

// Fields in the order accepted, whatever their places; refusals and an abandoned field
// leave no record and do not disturb the fields around them.
TEST_F(DesignerFieldsTest, AcceptedFieldsInOrderAndNothingElse) {
    Session session;
    session.field(9, 5, 3, "first", 'n', 'y')
        .abandoned(7, 30, 4)
        .field(2, 40, 10, "", 'y', 'y')
        .refused(9, 8)   // just right of the first field
        .refused(9, 4)   // just left of it
        .refused(2, 45)  // on the second
        .field(9, 60, 21, std::string(100, 'v'), 'n', 'n')
        .field(7, 30, 1, "again", 'y', 'n');
    ASSERT_EQ(runDesigner(session.end()), 0);
    EXPECT_EQ(readFileBytes(definitions()),
              definitionBytes({{9, 5, 3, -1, 0, "first"},
                               {2, 40, 10, -1, -1, ""},
                               {9, 60, 21, 0, 0, std::string(80, 'v')},
                               {7, 30, 1, 0, -1, "again"}}));
}

TEST_F(DesignerFieldsTest, TwentiethFieldAcceptedTheNextRefused) {
    Session session;
    std::vector<testsupport::DefinitionSpec> expected;
    for (int row = 1; row <= 20; ++row) {
        session.field(row, 1, 2, std::to_string(row), 'n', 'n');
        expected.push_back({static_cast<std::int16_t>(row), 1, 2, 0, 0, std::to_string(row)});
    }
    session.refused(22, 40);
    ASSERT_EQ(runDesigner(session.end()), 0);
    const Bytes saved = readFileBytes(definitions()).value_or("");
    EXPECT_EQ(saved.size(), 1800u);
    EXPECT_EQ(saved, definitionBytes(expected));
}

TEST_F(DesignerFieldsTest, OldFileOfFiveRecordsReplacedByTwo) {
    writeFileBytes(definitions(), Bytes(450, 0x5A));
    Session session;
    session.field(4, 3, 5, "new", 'n', 'n').field(4, 20, 6, "", 'y', 'y');
    ASSERT_EQ(runDesigner(session.end()), 0);
    EXPECT_EQ(readFileBytes(definitions()),
              definitionBytes({{4, 3, 5, 0, 0, "new"}, {4, 20, 6, -1, -1, ""}}));
}

TEST_F(DesignerFieldsTest, NoFieldLeavesTheDefinitionsAlone) {
    ASSERT_EQ(runDesigner(Session{}.abandoned(5, 5, 3).end()), 0);
    EXPECT_FALSE(std::filesystem::exists(definitions()));

    const Bytes old(270, 0x41);
    writeFileBytes(definitions(), old);
    ASSERT_EQ(runDesigner(Session{}.to(10, 10).end()), 0);
    EXPECT_EQ(readFileBytes(definitions()), old);
}

// Piped keys that run out before the final Esc, wherever the designer waits: the failure
// "Input past end of file", status 1, and no file written, an old one kept.
TEST_F(DesignerFieldsTest, KeysEndingBeforeEscSaveNothing) {
    const Bytes old(90, 0x41);
    const Bytes oneField = Session{}.field(3, 10, 5, "ABC", 'y', 'n').keys;
    const struct {
        const char* where;
        Bytes keys;
    } cases[] = {
        {"no key at all", ""},
        {"command loop", oneField},
        {"command loop, extended key half typed", oneField + Bytes(1, '\0')},
        {"highlighting", oneField + Session{}.to(8, 8).keys + ALT_F + RIGHT},
        {"message box", oneField + Session{3, 15, ""}.to(3, 9).keys + ALT_F},
        {"default value", oneField + Session{}.to(8, 8).keys + ALT_F + ENTER + "xy"},
        {"first yes/no", oneField + Session{}.to(8, 8).keys + ALT_F + ENTER + ENTER + "q"},
        {"second yes/no", oneField + Session{}.to(8, 8).keys + ALT_F + ENTER + ENTER + "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        writeFileBytes(definitions(), old);
        const testsupport::RunResult run =
            testsupport::runProgram({KOVRIX_PATH, {"MENU"}, c.keys, scratch.path});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(testsupport::isReport(run.err, "Input past end of file", "KOVRIX  "));
        EXPECT_EQ(readFileBytes(definitions()), old);
    }
    // With the Esc the same keys save the field.
    ASSERT_EQ(runDesigner(oneField + ESC), 0);
    EXPECT_EQ(readFileBytes(definitions()), definitionBytes({{3, 10, 5, 0, -1, "ABC"}}));
}

}  // namespace
