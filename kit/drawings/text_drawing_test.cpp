/*
 * Draws screens from UTF-8 text and compares them, with their warnings and errors, to expected
 * cells. Single tests cover box drawing in colour, the example form, and the round trip through
 * colouredScreenText. Two tables then hold the bulk: TextDrawn for texts that must be accepted and
 * TextRefused for the first error of those that must not. The last tests check that reading goes
 * on after a problem, and the limit of 25 rows.
 */
#include "kit/drawings/text_drawing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kit/export/screen_text.h"
#include "tests/support/drawn_screen.h"
#include "tests/support/example_form_source.h"
#include "tests/support/test_names.h"

namespace kit {
namespace {

using testsupport::PlacedText;
using testsupport::screenDifferences;
using testsupport::screenWith;

// The string must hold at least as many bytes as a screen, since the copy takes that number
// without looking at its length.
forms::Screen screenOf(const std::string& bytes) {
    forms::Screen screen{};
    std::copy_n(bytes.begin(), screen.size(), screen.begin());
    return screen;
}

// The fixed name is what the expected messages start with.
DrawingRead readText(const std::string& text, const DrawingOptions& options = {}) {
    return readTextDrawing(text, "draft.txt", options);
}

// 33 is palette 6, which bold makes 14, and 44 is background 1, so the frame is 1Eh. The 37 inside
// it changes the foreground alone: bold and the background stay, which gives 1Fh for "Hi!". The
// third line ends with CR LF and the fourth is empty, so the last one lands on row 5.
TEST(TextDrawing, BoxCharactersInSgrColours) {
    const std::string text =
        "\x1b[1;33;44m╔═══╗\x1b[0m\n"
        "\x1b[1;33;44m║\x1b[37mHi!\x1b[33m║\x1b[0m ☺\n"
        "\x1b[1;33;44m╚═══╝\x1b[0m\r\n"
        "\n"
        "\x1b[30;47m[__]\x1b[0m ░▒▓█ é ⌂\n";
    // Expected text is given in code page 437 bytes, one for each cell, with the attribute after
    // it.
    const std::string expected = screenWith(0x07, {{1, 1, "\xC9\xCD\xCD\xCD\xBB", 0x1E},
                                                   {2, 1, "\xBA", 0x1E},
                                                   {2, 2, "Hi!", 0x1F},
                                                   {2, 5, "\xBA", 0x1E},
                                                   {2, 7, "\x01", 0x07},
                                                   {3, 1, "\xC8\xCD\xCD\xCD\xBC", 0x1E},
                                                   {5, 1, "[__]", 0x70},
                                                   {5, 6, "\xB0\xB1\xB2\xDB \x82 \x7F", 0x07}});
    const DrawingRead read = readText(text);
    ASSERT_FALSE(read.error) << read.error->message;
    EXPECT_EQ(screenDifferences(read.screen, expected), "");
    EXPECT_TRUE(read.warnings.empty());
}

// What scrkit show --color=always prints, read back, is the screen it showed; a character
// 0, which shows as a blank, comes back as 20h.
void expectRoundTrip(const std::string& screen) {
    std::string expected = screen;
    // Characters stand at even offsets and attributes at odd ones. The step of 2 leaves an
    // attribute of 0, black on black, as it is.
    for (std::size_t at = 0; at < expected.size(); at += 2) {
        if (expected[at] == '\0') expected[at] = ' ';
    }
    // The same screen must come back from either colour depth, whichever SGR forms each one
    // writes.
    for (const auto depth : {console::ColourDepth::Ansi16, console::ColourDepth::TrueColour}) {
        const DrawingRead read = readText(colouredScreenText(screenOf(screen), depth));
        ASSERT_FALSE(read.error) << read.error->message;
        EXPECT_EQ(screenDifferences(read.screen, expected), "") << static_cast<int>(depth);
        EXPECT_TRUE(read.warnings.empty());
    }
}

TEST(TextDrawing, ShownExampleFormReadsBackTheSame) {
    const auto example = testsupport::readExampleFormSource(SOURCE_DIR "/examples/form.txt");
    ASSERT_TRUE(example);
    expectRoundTrip(example->screen);
}

TEST(TextDrawing, ShownEveryCharacterInManyColoursReadsBack) {
    std::string screen;
    // 2000 cells fill 80 columns by 25 rows, so each of the 256 characters comes up at least seven
    // times.
    for (int cell = 0; cell < 2000; ++cell) {
        screen += static_cast<char>(cell % 256);
        // 37 shares no factor with 128, so the first 128 cells already take every attribute once.
        // Cells 256 apart hold the same character and 37 * 256 is a multiple of 128; without cell
        // / 256 a character would meet the same attribute each time. Staying below 128 keeps the
        // blink bit clear, as a dropped blink would give a warning and fail the round trip.
        screen += static_cast<char>((cell * 37 + cell / 256) % 128);  // every attribute, no blink
    }
    expectRoundTrip(screen);
}

TEST(TextDrawing, ExampleTextDrawsTheExampleCharacters) {
    const auto example = testsupport::readExampleFormSource(SOURCE_DIR "/examples/form.txt");
    ASSERT_TRUE(example);
    const DrawingRead read = readText(example->text);
    ASSERT_FALSE(read.error) << read.error->message;
    // Only the characters are compared with the example's screen; the attributes must all be the
    // default 07h, since this text sets no colours. The number in a failure is the cell, counted
    // from 0.
    for (std::size_t at = 0; at < 4000; at += 2) {
        ASSERT_EQ(read.screen[at], static_cast<std::uint8_t>(example->screen[at])) << at / 2;
        ASSERT_EQ(read.screen[at + 1], 0x07) << at / 2;
    }
}

// A text that must be read without an error. Cells not listed must be blank, and the warnings must
// match in full and in order, so a case that leaves them out also checks that there are none.
struct DrawnCase {
    const char* title;
    std::string text;
    std::vector<PlacedText> cells;  // over blanks in 07h (or in the options' colours)
    std::vector<std::string> warnings = {};
    DrawingOptions options = {};
};

// Test listings show the case by its title.
void PrintTo(const DrawnCase& c, std::ostream* out) {
    *out << c.title;
}

class TextDrawn : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(TextDrawn, Cells) {
    const DrawnCase& c = GetParam();
    const DrawingRead read = readText(c.text, c.options);
    ASSERT_FALSE(read.error) << read.error->message;
    // The foreground fills the low four bits and the background the three above them: 14 on 1
    // gives 1Eh. The mask drops the brightness of a background, which would otherwise set the
    // blink bit.
    const auto blank = static_cast<std::uint8_t>(c.options.colours.foreground |
                                                 (c.options.colours.background & 7) << 4);
    EXPECT_EQ(screenDifferences(read.screen, screenWith(blank, c.cells)), "");
    EXPECT_EQ(read.warnings, c.warnings);
}

// Ten characters too long, so the crop case has something to lose; the box character it appends
// stands at column 91.
const std::string LONG_LINE(90, 'x');

// After seven characters a tab leads to column 9, after eight to 17. ESC[K starts behind the last
// cell drawn: "c" overwrites the first cell erased in 17h, and the second erase turns the rest of
// that row back to 07h. After column 80 nothing is left to erase, so "z" stays. Erased cells carry
// no blink, so only "q" is counted. In the reverse case bold makes blue 9, the swap puts it behind
// green 2, and its dark form 1 gives 12h.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextDrawn,
    ::testing::Values(
        DrawnCase{"byte order mark skipped", "\xEF\xBB\xBFok\n", {{1, 1, "ok", 0x07}}},
        DrawnCase{"crlf and lf", "a\r\nb\nc", {{1, 1, "a", 7}, {2, 1, "b", 7}, {3, 1, "c", 7}}},
        DrawnCase{"tab to the next multiple of 8",
                  "\tA\n1234567\tB\n12345678\tC",
                  {{1, 9, "A", 7},
                   {2, 1, "1234567", 7},
                   {2, 9, "B", 7},
                   {3, 1, "12345678", 7},
                   {3, 17, "C", 7}}},
        DrawnCase{"glyphs of the control codes",
                  "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂\u00a0",
                  {{1, 1,
                    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13"
                    "\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f\xff",
                    7}}},
        DrawnCase{"fg and bg options",
                  "a\x1b[31mb\x1b[0mc\x1b[44md\x1b[39;49me",
                  {{1, 1, "a", 0x1E},
                   {1, 2, "b", 0x14},
                   {1, 3, "c", 0x1E},
                   {1, 4, "d", 0x1E},
                   {1, 5, "e", 0x1E}},
                  {},
                  {{14, 1}}},
        DrawnCase{"colours carry over lines",
                  "\x1b[32ma\nb\x1b[m\nc",
                  {{1, 1, "a", 0x02}, {2, 1, "b", 0x02}, {3, 1, "c", 0x07}}},
        DrawnCase{"only the changed part",
                  "\x1b[0;37;40ma\x1b[31mb\x1b[44mc\x1b[38;2;255;255;85md\x1b[48;2;0;170;0me",
                  {{1, 1, "a", 0x07},
                   {1, 2, "b", 0x04},
                   {1, 3, "c", 0x14},
                   {1, 4, "d", 0x1E},
                   {1, 5, "e", 0x2E}}},
        DrawnCase{"bright background in its dark form",
                  "\x1b[104mab\x1b[48;5;12mc\x1b[48;2;85;85;255md\x1b[0me",
                  {{1, 1, "abcd", 0x17}, {1, 5, "e", 0x07}},
                  {"draft.txt: 4 cells with a bright background were given its dark form"}},
        DrawnCase{"blink dropped and counted",
                  "\x1b[5;31mab\x1b[25mc\x1b[5m\nd",
                  {{1, 1, "abc", 0x04}, {2, 1, "d", 0x04}},
                  {"draft.txt: blink dropped from 3 cells (a screen image does not blink)"}},
        DrawnCase{"a cell drawn twice counts once",
                  "\x1b[5;104mab",
                  {{1, 1, "ab", 0x17}},
                  {"draft.txt: 2 cells with a bright background were given its dark form",
                   "draft.txt: blink dropped from 2 cells (a screen image does not blink)"}},
        DrawnCase{"reverse of bold",
                  "\x1b[7;1;34;42mR",
                  {{1, 1, "R", 0x12}},
                  {"draft.txt: 1 cell with a bright background was given its dark form"}},
        DrawnCase{"80 columns fit", std::string(80, 'y'), {{1, 1, std::string(80, 'y'), 7}}},
        DrawnCase{"erase to the end of the row",
                  "ab\x1b[44m\x1b[Kc\x1b[0m\x1b[0K\nd\x1b[1;31;45m\x1b[00K\x1b[m",
                  {{1, 1, "ab", 0x07},
                   {1, 3, "c", 0x17},
                   {2, 1, "d", 0x07},
                   {2, 2, std::string(79, ' '), 0x5C}}},
        DrawnCase{"erase after column 80 leaves it",
                  std::string(79, 'x') + "\x1b[41mz\x1b[K\x1b[m\n\x1b[42m\t\t\x1b[K",
                  {{1, 1, std::string(79, 'x'), 7},
                   {1, 80, "z", 0x47},
                   {2, 17, std::string(64, ' '), 0x27}}},
        DrawnCase{"erase drops blink, keeps the pen",
                  "\x1b[5;33;41m\x1b[Kq",
                  {{1, 1, "q", 0x46}, {1, 2, std::string(79, ' '), 0x46}},
                  {"draft.txt: blink dropped from 1 cell (a screen image does not blink)"}},
        DrawnCase{
            "nearest forms said once each",
            "┏━━┓\n┗━━┛ ‘x’",
            {{1, 1, "\xDA\xC4\xC4\xBF", 7}, {2, 1, "\xC0\xC4\xC4\xD9 'x'", 7}},
            {"draft.txt:1:1: U+250F '┏' drawn as '┌'", "draft.txt:1:2: U+2501 '━' drawn as '─'",
             "draft.txt:1:4: U+2513 '┓' drawn as '┐'", "draft.txt:2:1: U+2517 '┗' drawn as '└'",
             "draft.txt:2:4: U+251B '┛' drawn as '┘'", "draft.txt:2:6: U+2018 '‘' drawn as '''",
             "draft.txt:2:8: U+2019 '’' drawn as '''"},
            {.colours = {}, .nearest = true}},
        DrawnCase{"crop keeps columns 1 to 80",
                  LONG_LINE + "\xe2\x95\x94\n" + "z",
                  {{1, 1, std::string(80, 'x'), 7}, {2, 1, "z", 7}},
                  {},
                  {{7, 0}, true}},
        DrawnCase{
            "crop keeps rows 1 to 25",
            [] {
                // Thirty rows of one character each, running on past Z in ASCII order, so each row
                // can be told from the others.
                std::string text;
                for (char row = 'A'; row < 'A' + 30; ++row) text += std::string(1, row) + "\n";
                return text;
            }(),
            [] {
                // Rows 1 to 25 hold A to Y. The other five are left out, and the empty list after
                // this expects no warning about them.
                std::vector<PlacedText> cells;
                for (int row = 1; row <= 25; ++row) {
                    cells.push_back({row, 1, std::string(1, static_cast<char>('A' + row - 1)), 7});
                }
                return cells;
            }(),
            {},
            {{7, 0}, true}}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

// A text that must be refused, with the place and wording of its first error only; later problems
// are not compared here.
struct RefusalCase {
    const char* title;
    std::string text;
    // Both count from 1, and both are 0 for a problem of the whole file, such as too many rows.
    int line, column;
    std::string message;
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside RefusalCase;
// without it a case would be listed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.title;
}

class TextRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TextRefused, At) {
    const RefusalCase& c = GetParam();
    const DrawingRead read = readText(c.text);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->line, c.line);
    EXPECT_EQ(read.error->column, c.column);
    EXPECT_EQ(read.error->message, c.message);
}

// Columns are cells of the screen, not bytes. In the first case the tab passes 8 cells and "ab"
// takes 9 and 10, so the euro sign is at 11. A sequence takes no cell and is reported at the one
// that would be drawn next: after a blank and "ab" that is 4. Ten tabs reach column 80 exactly,
// and the "x" is the first to go past it. 26 line feeds make 26 rows, not 27, while an "x" after
// 33 of them makes a 34th.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRefused,
    ::testing::Values(
        RefusalCase{"no cp437 form", "ok\nline two\n\tab€", 3, 11,
                    "draft.txt:3:11: U+20AC '€' has no code page 437 form"},
        RefusalCase{"escape sequences take no cells", "\x1b[31mab€", 1, 3,
                    "draft.txt:1:3: U+20AC '€' has no code page 437 form"},
        RefusalCase{"after a crlf line", "x\r\n╔═€", 2, 3,
                    "draft.txt:2:3: U+20AC '€' has no code page 437 form"},
        RefusalCase{"outside the basic plane", "\xf0\x9f\x98\x80", 1, 1,
                    "draft.txt:1:1: U+1F600 '\xf0\x9f\x98\x80' has no code page 437 form"},
        RefusalCase{"c1 control", "ab\xc2\x85", 1, 3,
                    "draft.txt:1:3: U+0085 has no code page 437 form"},
        RefusalCase{"invalid utf8", "ab\xc3(", 1, 3, "draft.txt:1:3: invalid UTF-8 byte C3h"},
        RefusalCase{"overlong utf8", "\xc0\xaf", 1, 1, "draft.txt:1:1: invalid UTF-8 byte C0h"},
        RefusalCase{"bell", "a\x07", 1, 2,
                    "draft.txt:1:2: control character U+0007 is not allowed"},
        RefusalCase{"zero byte", std::string("a\0", 2), 1, 2,
                    "draft.txt:1:2: control character U+0000 is not allowed"},
        RefusalCase{"cr alone", "a\rb", 1, 2,
                    "draft.txt:1:2: CR without LF; lines end with LF or CR LF"},
        RefusalCase{"sgr parameter not listed", "x\x1b[4mA", 1, 2,
                    "draft.txt:1:2: ESC[4m: SGR parameter 4 is not supported"},
        RefusalCase{"sgr colour out of range", "\x1b[1;38;5;300m", 1, 1,
                    "draft.txt:1:1: ESC[1;38;5;300m: SGR parameter 38;5;300 is not supported"},
        RefusalCase{
            "other sequence", "\n ab\x1b[2J", 2, 4,
            "draft.txt:2:4: escape sequence ESC[2J is not supported (only SGR colours, ESC[...m)"},
        RefusalCase{
            "private sgr", "\x1b[?1m", 1, 1,
            "draft.txt:1:1: escape sequence ESC[?1m is not supported (only SGR colours, ESC[...m)"},
        RefusalCase{
            "not a csi", "\x1b]0;title", 1, 1,
            "draft.txt:1:1: escape sequence ESC] is not supported (only SGR colours, ESC[...m)"},
        RefusalCase{"sequence without its end", "\x1b[31\n", 1, 1,
                    "draft.txt:1:1: escape sequence ESC[31 is not complete"},
        RefusalCase{"past column 80", std::string(81, 'x'), 1, 81,
                    "draft.txt:1:81: past column 80; a screen has 80 columns (--crop keeps columns "
                    "1 to 80)"},
        RefusalCase{"tabs to past column 80", std::string(10, '\t') + "x", 1, 81,
                    "draft.txt:1:81: past column 80; a screen has 80 columns (--crop keeps columns "
                    "1 to 80)"},
        RefusalCase{"26 rows", std::string(26, '\n'), 0, 0,
                    "draft.txt: 26 rows; a screen has 25 (--crop keeps rows 1 to 25)"},
        RefusalCase{"34 rows, the last without lf", std::string(33, '\n') + "x", 0, 0,
                    "draft.txt: 34 rows; a screen has 25 (--crop keeps rows 1 to 25)"}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

TEST(TextDrawing, EveryProblemIsFoundAtItsCell) {
    const DrawingRead read = readText("\x1b[31m€\t\x1b[4mx\x1b[1;2Hy\n" + std::string(85, 'w') +
                                      "\x07\n\xff" + std::string(30, '\n'));
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->message, "draft.txt:1:1: U+20AC '€' has no code page 437 form");
    std::vector<std::string> further;
    // furtherErrors leaves out the first problem, which is in error.
    for (const DrawingError& error : read.furtherErrors) further.push_back(error.message);
    EXPECT_EQ(further,
              (std::vector<std::string>{
                  "draft.txt:1:9: ESC[4m: SGR parameter 4 is not supported",
                  "draft.txt:1:10: escape sequence ESC[1;2H is not supported (only SGR colours, "
                  "ESC[...m)",
                  "draft.txt:2:81: past column 80; a screen has 80 columns (--crop keeps columns "
                  "1 to 80)",
                  "draft.txt:2:86: control character U+0007 is not allowed",
                  "draft.txt:3:1: invalid UTF-8 byte FFh",
                  "draft.txt: 32 rows; a screen has 25 (--crop keeps rows 1 to 25)"}));
    // Line and column are also kept as numbers beside the message, and must agree with it.
    EXPECT_EQ(read.furtherErrors[0].line, 1);
    EXPECT_EQ(read.furtherErrors[0].column, 9);
}

TEST(TextDrawing, TwentyFiveRowsEndedByLfFit) {
    // The 24 line feeds lead to row 25. The one after "last" ends that row without opening a 26th,
    // so no row is too many.
    const DrawingRead read = readText(std::string(24, '\n') + "last\n");
    ASSERT_FALSE(read.error) << read.error->message;
    // cellAt turns the row and column, counted from 1, into the offset of the cell's character.
    EXPECT_EQ(read.screen[forms::cellAt(25, 1)], 'l');
}

}  // namespace
}  // namespace kit
