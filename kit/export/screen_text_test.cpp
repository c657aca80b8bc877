/*
 * Compares the output of colouredScreenText, byte for byte, with SGR sequences written out by
 * hand. Each case paints runs of text on a blank screen, renders it at one colour depth and checks
 * all the lines, so a stray sequence or a lost line end fails it as well.
 */
#include "kit/export/screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kit {
namespace {

// A stretch of cells in one attribute, from a 1-based position. The text goes into the screen byte
// for byte, so it is CP437 and must fit on the screen.
struct CellRun {
    int row;
    int col;
    std::string text;
    std::uint8_t attribute;
};

struct ColouredCase {
    const char* name;
    std::vector<CellRun> runs;  // on a screen of blanks in light grey on black
    console::ColourDepth depth;
    std::string expected;  // the lines from the first; every line after them is empty
};

// Test listings show the case by its title.
void PrintTo(const ColouredCase& c, std::ostream* out) {
    *out << c.name;
}

forms::Screen screenOf(const std::vector<CellRun>& runs) {
    forms::Screen screen{};
    // Left at zero, the attributes would not be 0x07, and colouredScreenText would write out all
    // the cells of every row.
    for (std::size_t i = 0; i < screen.size(); i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x07;
    }
    // Runs are painted in order, so a later one wins where two overlap.
    for (const CellRun& run : runs) {
        std::size_t at = forms::cellAt(run.row, run.col);
        for (const char c : run.text) {
            screen[at] = static_cast<std::uint8_t>(c);
            screen[at + 1] = run.attribute;
            at += 2;
        }
    }
    return screen;
}

class ColouredText : public ::testing::TestWithParam<ColouredCase> {};
TEST_P(ColouredText, Lines) {
    const ColouredCase& c = GetParam();
    std::string expected = c.expected;
    const auto lines = std::count(expected.begin(), expected.end(), '\n');
    // A case with three line ends gets 22 more to make 25 rows. It must not hold more line ends
    // than there are rows, as the difference is cast to an unsigned count.
    expected += std::string(static_cast<std::size_t>(console::SCREEN_ROWS - lines), '\n');
    EXPECT_EQ(colouredScreenText(screenOf(c.runs), c.depth), expected);
}
constexpr console::ColourDepth ANSI = console::ColourDepth::Ansi16;
// The first sequence of a screen starts with 0 because the pen is still unknown. After a line's
// reset the pen is known, so the next line names its colours without the 0. The text with a byte 0
// is built with its length, since a plain literal would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColouredText,
    ::testing::Values(
        ColouredCase{"grey_blanks_at_end_left_out",
                     {{1, 1, "ab", 0x1E}, {1, 3, "  ", 0x17}},
                     ANSI,
                     "\x1b[0;93;44mab\x1b[37m  \x1b[0m\n"},
        ColouredCase{"grey_blanks_inside_a_line_kept",
                     {{1, 1, "a", 0x07}, {1, 3, "b", 0x07}},
                     ANSI,
                     "\x1b[0;37;40ma b\x1b[0m\n"},
        ColouredCase{"byte_0_is_a_blank",
                     {{1, 1, std::string("a\0", 2), 0x07}},
                     ANSI,
                     "\x1b[0;37;40ma\x1b[0m\n"},
        ColouredCase{"coloured_blank_line_kept",
                     {{1, 1, std::string(80, ' '), 0x17}},
                     ANSI,
                     "\x1b[0;37;44m" + std::string(80, ' ') + "\x1b[0m\n"},
        ColouredCase{"full_pen_then_after_reset",
                     {{2, 1, "x", 0x1E}, {3, 1, "y", 0x1E}},
                     ANSI,
                     "\n\x1b[0;93;44mx\x1b[0m\n\x1b[93;44my\x1b[0m\n"},
        ColouredCase{"blink_on_and_off",
                     {{1, 1, "a", 0x07}, {1, 2, "b", 0x87}, {1, 3, "c", 0x07}},
                     ANSI,
                     "\x1b[0;37;40ma\x1b[5mb\x1b[25mc\x1b[0m\n"},
        ColouredCase{"true_colour_only_what_changed",
                     {{1, 1, "a", 0x1E}, {1, 2, "b", 0x1F}},
                     console::ColourDepth::TrueColour,
                     "\x1b[0;38;2;255;255;85;48;2;0;0;170ma\x1b[38;2;255;255;255mb\x1b[0m\n"}));

}  // namespace
}  // namespace kit
