/*
 * Draws small pieces of ANSI art with readAnsiArt and compares the whole screen, not just the
 * cells a case names. Accepted art is a table of cases: each lists the text it expects at places
 * on an otherwise blank screen, and screenWith builds the full screen from that. Refused art has
 * its own table, which compares the error message. Two single tests follow, for a SAUCE width of 0
 * and for a file that mixes the features as an editor would.
 */
#include "kit/drawings/ansi_art.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/drawn_screen.h"
#include "tests/support/sauce_bytes.h"
#include "tests/support/test_names.h"

namespace kit {
namespace {

using testsupport::PlacedText;
using testsupport::sauceBytes;
using testsupport::SauceFields;
using testsupport::screenDifferences;
using testsupport::screenWith;

// Only the title, the file and the cells must be given. The defaults expect no warnings and blanks
// in light grey on black, with the reader's default options.
struct AnsiCase {
    const char* title;
    std::string file;
    std::vector<PlacedText> cells;  // over blanks in the attribute blank
    std::vector<std::string> warnings = {};
    std::uint8_t blank = 0x07;
    DrawingOptions options = {};
};

// Test listings show the case by its title.
void PrintTo(const AnsiCase& c, std::ostream* out) {
    *out << c.title;
}

class Ansi : public ::testing::TestWithParam<AnsiCase> {};

// A refusal ends the test at once, as there is then no drawing to compare. The warnings must match
// exactly, so a case that lists none also proves that nothing was skipped or darkened.
TEST_P(Ansi, Draws) {
    const AnsiCase& c = GetParam();
    const DrawingRead read = readAnsiArt(c.file, "art.ans", c.options);
    ASSERT_FALSE(read.error) << read.error->message;
    EXPECT_EQ(screenDifferences(read.screen, screenWith(c.blank, c.cells)), "");
    EXPECT_EQ(read.warnings, c.warnings);
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Expects the character in column 1 of rows 1 to the given count, which is what a file of one
// character and CR LF per row draws.
std::vector<PlacedText> firstColumn(std::string_view character, int rows) {
    std::vector<PlacedText> cells;
    for (int row = 1; row <= rows; ++row) cells.push_back({row, 1, std::string(character), 0x07});
    return cells;
}

// Width 80 is the one the reader accepts, and flag 0x01 turns on iCE colours, so blink in the art
// means a bright background.
const SauceFields ICE_COLOURS{1, 1, 80, 25, 0x01, {}};

// In "full line and crlf" the 80th x already moves the cursor to row 2 and the LF moves it to row
// 3, so row 2 stays empty. In "moves stop at the edges" C is drawn in column 80 and wraps to row
// 2, so moving down 2 puts D on row 4. In "unknown sequences" ?7h is accepted and the other six
// count; 4;31 counts for its 4, yet its 31 still colours the text red. The 25 rows with a last CR
// LF fit because the cursor on row 26 draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ansi,
    ::testing::Values(
        AnsiCase{"text and crlf", "AB\r\nC", {{1, 1, "AB", 7}, {2, 1, "C", 7}}},
        AnsiCase{"control codes are glyphs",
                 "\x01\x09\x7f\xff\x1b(",
                 {{1, 1, "\x01\x09\x7f\xff\x1b(", 7}}},
        AnsiCase{"lf alone goes to column 1", "ab\ncd", {{1, 1, "ab", 7}, {2, 1, "cd", 7}}},
        AnsiCase{"cr alone goes to column 1", "abc\rX", {{1, 1, "Xbc", 7}}},
        AnsiCase{"full line and crlf leave an empty row",
                 std::string(80, 'x') + "\r\ny",
                 {{1, 1, std::string(80, 'x'), 7}, {3, 1, "y", 7}}},
        AnsiCase{"cursor position",
                 "\x1b[3;10HX\x1b[HY\x1b[5fZ\x1b[2;99HW",
                 {{3, 10, "X", 7}, {1, 1, "Y", 7}, {5, 1, "Z", 7}, {2, 80, "W", 7}}},
        AnsiCase{"moves stop at the edges",
                 "\x1b[5;5H\x1b[10AA\x1b[10DB\x1b[200CC\x1b[2BD",
                 {{1, 5, "A", 7}, {1, 1, "B", 7}, {1, 80, "C", 7}, {4, 1, "D", 7}}},
        AnsiCase{"moves by 1 when 0 or missing",
                 "\x1b[3;3H\x1b[AX\x1b[0BY\x1b[CZ\x1b[2DV",
                 {{2, 3, "X", 7}, {3, 4, "Y", 7}, {3, 6, "Z", 7}, {3, 5, "V", 7}}},
        AnsiCase{"save and restore", "\x1b[2;2H\x1b[sAB\x1b[uC", {{2, 2, "CB", 7}}},
        AnsiCase{"clear in the current background",
                 "junk\x1b[44m\x1b[2JX",
                 {{1, 1, "X", 0x17}},
                 {},
                 0x17},
        AnsiCase{"erase to the end of the line",
                 "abcdef\x1b[3D\x1b[41m\x1b[K\x1b[0m",
                 {{1, 1, "abc", 7}, {1, 4, std::string(77, ' '), 0x47}}},
        AnsiCase{"sgr colours and bold",
                 "\x1b[1;31mR\x1b[0;32;44mG\x1b[mN\x1b[1;37;40mW",
                 {{1, 1, "R", 0x0C}, {1, 2, "G", 0x12}, {1, 3, "N", 0x07}, {1, 4, "W", 0x0F}}},
        AnsiCase{"24-bit t sequences", "\x1b[1;255;255;85t\x1b[0;0;0;170tY", {{1, 1, "Y", 0x1E}}},
        AnsiCase{"blink dropped without ice colours", "\x1b[5;31mB", {{1, 1, "B", 0x04}}},
        AnsiCase{"blink brightens under ice colours",
                 "\x1b[5;44mB\x1b[25mC" + sauceBytes(ICE_COLOURS),
                 {{1, 1, "BC", 0x17}},
                 {"art.ans: 1 cell with a bright background was given its dark form"}},
        AnsiCase{"bright backgrounds in their dark form",
                 "\x1b[104mAB\x1b[0;85;85;255tC",
                 {{1, 1, "ABC", 0x17}},
                 {"art.ans: 3 cells with a bright background were given its dark form"}},
        AnsiCase{"unknown sequences skipped and counted",
                 "\x1b[?25lA\x1b[4;31mB\x1b[=5hC\x1b[?7hD\x1b[1JE\x1b[2;3;4tF\x1b[ZG",
                 {{1, 1, "A", 0x07}, {1, 2, "BCDEFG", 0x04}},
                 {"art.ans: 6 escape sequences ignored"}},
        AnsiCase{"1Ah ends the art",
                 "AB\x1a"
                 "CD",
                 {{1, 1, "AB", 7}}},
        AnsiCase{"sequence cut by the end",
                 "A\x1b[3",
                 {{1, 1, "A", 7}},
                 {"art.ans: 1 escape sequence ignored"}},
        AnsiCase{"fg and bg options",
                 "\x1b[31mA\x1b[0mB",
                 {{1, 1, "A", 0x14}, {1, 2, "B", 0x1E}},
                 {},
                 0x1E,
                 {{14, 1}}},
        AnsiCase{"25 rows and a last crlf fit", repeated("x\r\n", 25), firstColumn("x", 25)},
        AnsiCase{"crop keeps rows 1 to 25",
                 repeated("x\r\n", 40),
                 firstColumn("x", 25),
                 {},
                 0x07,
                 {{7, 0}, true}}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

// A file that must be refused, with the whole message expected, the file name in front.
struct RefusedArt {
    const char* title;
    std::string file;
    std::string message;
};

void PrintTo(const RefusedArt& c, std::ostream* out) {
    *out << c.title;
}

class AnsiArtRefused : public ::testing::TestWithParam<RefusedArt> {};

// The default options leave crop off, so art that is too tall is an error here and not cut.
TEST_P(AnsiArtRefused, SaysWhy) {
    const DrawingRead read = readAnsiArt(GetParam().file, "art.ans", {});
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->message, GetParam().message);
}

// The row count is that of the lowest row drawn on: 33 line ends put the last x on row 34, and 30
// down from row 1 is row 31. Cursor moves are not held at row 25, since that would hide that the
// art is too tall.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiArtRefused,
    ::testing::Values(RefusedArt{"34 rows", repeated("x\r\n", 33) + "x",
                                 "art.ans: 34 rows; a screen has 25 (--crop keeps rows 1 to 25)"},
                      RefusedArt{"drawn on row 40", "\x1b[40;1Hx",
                                 "art.ans: 40 rows; a screen has 25 (--crop keeps rows 1 to 25)"},
                      RefusedArt{"down past the screen", "\x1b[30Bx",
                                 "art.ans: 31 rows; a screen has 25 (--crop keeps rows 1 to 25)"},
                      RefusedArt{"sauce width", "x" + sauceBytes({1, 1, 132, 25, 0, {}}),
                                 "art.ans: 132 columns; a screen has 80"}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

// A width of 0 must be taken as 80 and not refused like the 132 above.
TEST(AnsiArt, SauceWidthZeroCountsAs80) {
    const DrawingRead read = readAnsiArt("x" + sauceBytes({1, 1, 0, 0, 0, {}}), "art.ans", {});
    ASSERT_FALSE(read.error) << read.error->message;
    // The screen holds character and attribute pairs, so index 0 is the first cell's character and
    // index 2 the second's.
    EXPECT_EQ(read.screen[0], 'x');
    EXPECT_EQ(read.screen[2], ' ');  // the record is not drawn
}

// A small piece of art as an editor saves it: clear, a box in colours drawn with cursor
// moves, a title, the end byte and a SAUCE record with a comment.
TEST(AnsiArt, EditorFileWithSauce) {
    const std::string art =
        "\x1b[0m\x1b[2J\x1b[?7h"
        "\x1b[1;36;44m\xc9\xcd\xcd\xcd\xcd\xbb\r\n"
        "\xba\x1b[0;30;47mMENU\x1b[1;36;44m\xba\r\n"
        "\xc8\xcd\xcd\xcd\xcd\xbc\x1b[0m"
        "\x1b[2;10H\x1b[5;33mhot\x1b[0m"
        "\x1b[s\x1b[25;1H\x1b[32mbottom\x1b[u!" +
        sauceBytes({1, 1, 80, 25, 0, {"made for the tests"}});
    // The "!" is green because u brings back the position but not the pen: s saved row 2, column
    // 13, just after "hot", and 32 was set later. "hot" is 0x06, as its blink is dropped without
    // the iCE flag.
    const std::string expected = screenWith(0x07, {{1, 1, "\xc9\xcd\xcd\xcd\xcd\xbb", 0x1B},
                                                   {2, 1, "\xba", 0x1B},
                                                   {2, 2, "MENU", 0x70},
                                                   {2, 6, "\xba", 0x1B},
                                                   {3, 1, "\xc8\xcd\xcd\xcd\xcd\xbc", 0x1B},
                                                   {2, 10, "hot", 0x06},
                                                   {25, 1, "bottom", 0x02},
                                                   {2, 13, "!", 0x02}});
    const DrawingRead read = readAnsiArt(art, "menu.ans", {});
    ASSERT_FALSE(read.error) << read.error->message;
    EXPECT_EQ(screenDifferences(read.screen, expected), "");
    EXPECT_TRUE(read.warnings.empty());
}

}  // namespace
}  // namespace kit
