// The designer as a whole: a screen image, a script of keys on its standard input, and the
// ".DEF" file it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string UP("\0H", 2);
const std::string DOWN("\0P", 2);
const std::string LEFT("\0K", 2);
const std::string RIGHT("\0M", 2);
const std::string ALT_F("\0!", 2);
const std::string ENTER = "\r";
const std::string ESC = "\x1b";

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

Bytes record(int column, int row, int length, bool numeric, bool necessary,
             const std::string& value) {
    const auto word = [](Bytes& bytes, int v) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    Bytes bytes;
    word(bytes, column);
    word(bytes, row);
    word(bytes, length);
    word(bytes, numeric ? -1 : 0);
    word(bytes, necessary ? -1 : 0);
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.resize(90, ' ');
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> records) {
    Bytes all;
    for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

class DesignerFieldsTest : public ::testing::Test {
protected:
    std::filesystem::path directory;

    void SetUp() override {
        char pattern[] = "/tmp/kfXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
        // A screen image of letters in light grey on black.
        Bytes image = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};
        for (int cell = 0; cell < 2000; ++cell) {
            image.push_back(static_cast<std::uint8_t>('A' + cell % 26));
            image.push_back(0x07);
        }
        writeFile(directory / "MENU.SCR", image);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::filesystem::path definitions() const { return directory / "MENU.DEF"; }

    static void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs kovrix MENU in the directory with the keys as its standard input; returns its
    // exit status, or -1 when it did not exit normally.
    int runDesigner(const std::string& keys) const {
        const std::filesystem::path keyFile = directory / "keys.in";
        writeFile(keyFile, Bytes(keys.begin(), keys.end()));
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(directory.c_str()) != 0) ::_exit(120);
            const int in = ::open(keyFile.c_str(), O_RDONLY);
            const int out = ::open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0) ::_exit(121);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::execl(KOVRIX_PATH, "kovrix", "MENU", static_cast<char*>(nullptr));
            ::_exit(122);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        std::filesystem::remove(keyFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(DesignerFieldsTest, TypicalRunWritesOneRecord) {
    ASSERT_EQ(runDesigner(Session{}.field(5, 20, 10, "HELLO", 'y', 'n').end()), 0);
    EXPECT_EQ(readFile(definitions()), record(20, 5, 10, false, true, "HELLO"));
}

TEST_F(DesignerFieldsTest, RecordBytesOfOneField) {
    ASSERT_EQ(runDesigner(Session{}.field(3, 10, 5, "ABC", 'Y', 'N').end()), 0);
    Bytes expected = {0x0A, 0x00, 0x03, 0x00, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x41, 0x42, 0x43};
    expected.resize(90, 0x20);
    EXPECT_EQ(readFile(definitions()), expected);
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
    EXPECT_EQ(readFile(definitions()),
              joined({record(5, 9, 3, true, false, "first"), record(40, 2, 10, true, true, ""),
                      record(60, 9, 21, false, false, std::string(80, 'v')),
                      record(30, 7, 1, false, true, "again")}));
}

TEST_F(DesignerFieldsTest, TwentiethFieldAcceptedAndTheNextRefused) {
    Session session;
    Bytes expected;
    for (int row = 1; row <= 20; ++row) {
        session.field(row, 1, 2, std::to_string(row), 'n', 'n');
        const Bytes r = record(1, row, 2, false, false, std::to_string(row));
        expected.insert(expected.end(), r.begin(), r.end());
    }
    session.refused(22, 40);
    ASSERT_EQ(runDesigner(session.end()), 0);
    const Bytes saved = readFile(definitions());
    EXPECT_EQ(saved.size(), 1800u);
    EXPECT_EQ(saved, expected);
}

TEST_F(DesignerFieldsTest, OldFileOfFiveRecordsReplacedByTwo) {
    writeFile(definitions(), Bytes(450, 0x5A));
    Session session;
    session.field(4, 3, 5, "new", 'n', 'n').field(4, 20, 6, "", 'y', 'y');
    ASSERT_EQ(runDesigner(session.end()), 0);
    EXPECT_EQ(readFile(definitions()),
              joined({record(3, 4, 5, false, false, "new"), record(20, 4, 6, true, true, "")}));
}

TEST_F(DesignerFieldsTest, NoFieldLeavesTheDefinitionsAlone) {
    ASSERT_EQ(runDesigner(Session{}.abandoned(5, 5, 3).end()), 0);
    EXPECT_FALSE(std::filesystem::exists(definitions()));

    const Bytes old(270, 0x41);
    writeFile(definitions(), old);
    ASSERT_EQ(runDesigner(Session{}.to(10, 10).end()), 0);
    EXPECT_EQ(readFile(definitions()), old);
}

}  // namespace
