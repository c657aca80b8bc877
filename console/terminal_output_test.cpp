#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "console/cp437.h"
#include "console/text_screen.h"
#include "tests/support/test_names.h"

#ifdef HAVE_VTERM
#include <vterm.h>
#endif

namespace console {
namespace {

using testsupport::PrintTo;

// Palette colours as the reference table gives them.
struct Expected {
    int ansiIndex;  // the ANSI colour number (SGR 30 + n, or 90 + n - 8)
    int red, green, blue;
};
constexpr Expected COLOURS[16] = {
    {0, 0x00, 0x00, 0x00}, {4, 0x00, 0x00, 0xAA},  {2, 0x00, 0xAA, 0x00},  {6, 0x00, 0xAA, 0xAA},
    {1, 0xAA, 0x00, 0x00}, {5, 0xAA, 0x00, 0xAA},  {3, 0xAA, 0x55, 0x00},  {7, 0xAA, 0xAA, 0xAA},
    {8, 0x55, 0x55, 0x55}, {12, 0x55, 0x55, 0xFF}, {10, 0x55, 0xFF, 0x55}, {14, 0x55, 0xFF, 0xFF},
    {9, 0xFF, 0x55, 0x55}, {13, 0xFF, 0x55, 0xFF}, {11, 0xFF, 0xFF, 0x55}, {15, 0xFF, 0xFF, 0xFF},
};

std::uint8_t& cellByte(int page, int row, int col, int which) {
    return console().memory[static_cast<std::size_t>(cellOffset(page, row, col) + which)];
}

// Every code 0 to 255 in many attributes (blink, all 16 foregrounds, all 8 backgrounds).
void fillWithAllCodes(int page) {
    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
        const int row = 1 + i / SCREEN_COLS;
        const int col = 1 + i % SCREEN_COLS;
        cellByte(page, row, col, 0) = static_cast<std::uint8_t>(i % 256);
        cellByte(page, row, col, 1) = static_cast<std::uint8_t>((i * 37 + i / 256) % 256);
    }
}

// Row r, column c holds a letter that differs from its neighbours, all in one attribute.
void fillWithLetters() {
    setColors(14, 1);
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int col = 1; col <= SCREEN_COLS; ++col) {
            cellByte(0, row, col, 0) = static_cast<std::uint8_t>('a' + (row + col) % 26);
            cellByte(0, row, col, 1) = 0x1E;
        }
    }
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TerminalOutputTest, ColourDepthFollowsColorterm) {
    EXPECT_EQ(colourDepthFor("truecolor"), ColourDepth::TrueColour);
    EXPECT_EQ(colourDepthFor("24bit"), ColourDepth::TrueColour);
    EXPECT_EQ(colourDepthFor(nullptr), ColourDepth::Ansi16);
    EXPECT_EQ(colourDepthFor(""), ColourDepth::Ansi16);
    EXPECT_EQ(colourDepthFor("256color"), ColourDepth::Ansi16);
}

// A change of pen names only what differs; from the colours just reset, the whole pen without
// a reset; from a pen not known, the whole pen after a reset.
TEST(TerminalOutputTest, PenChangeNamesOnlyWhatDiffers) {
    struct Case {
        int from;
        int to;
        ColourDepth depth;
        const char* expected;
    };
    constexpr ColourDepth ANSI = ColourDepth::Ansi16;
    const Case cases[] = {
        {0x1E, 0x1E, ANSI, ""},
        {0x1E, 0x1F, ANSI, "\x1b[97m"},
        {0x1E, 0x4E, ANSI, "\x1b[41m"},
        {0x1E, 0x07, ANSI, "\x1b[37;40m"},
        {0x07, 0x87, ANSI, "\x1b[5m"},
        {0x8C, 0x0C, ANSI, "\x1b[25m"},
        {0x8C, 0x1E, ANSI, "\x1b[25;93;44m"},
        {UNKNOWN_PEN, 0x8C, ANSI, "\x1b[0;5;91;40m"},
        {RESET_PEN, 0x1E, ANSI, "\x1b[93;44m"},
        {RESET_PEN, 0x8C, ANSI, "\x1b[5;91;40m"},
        {0x1E, 0x1F, ColourDepth::TrueColour, "\x1b[38;2;255;255;255m"},
        {RESET_PEN, 0x1E, ColourDepth::TrueColour, "\x1b[38;2;255;255;85;48;2;0;0;170m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(penChange(c.from, c.to, c.depth), c.expected) << c.from << " to " << c.to;
    }
}

TEST(TerminalOutputTest, UnchangedScreenWritesNothing) {
    resetConsole();
    fillWithAllCodes(0);
    locate(3, 4, 1);
    TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
    EXPECT_FALSE(renderChanges(view, console()).empty());
    EXPECT_EQ(renderChanges(view, console()), "");
    EXPECT_EQ(renderChanges(view, console()), "");
}

TEST(TerminalOutputTest, RepeatOnlyWhereTheTerminalTakesIt) {
    EXPECT_TRUE(repeatsCharactersFor("390", nullptr));
    EXPECT_TRUE(repeatsCharactersFor(nullptr, "/tmp/tmux-1000/default,123,0"));
    EXPECT_FALSE(repeatsCharactersFor(nullptr, nullptr));
    EXPECT_FALSE(repeatsCharactersFor("", ""));
}

// A move of the cursor alone takes the shortest form: relative, CR, BS, index, line feeds after
// a CR, the cells on the way written again in the pen in use, or a cursor position.
TEST(TerminalOutputTest, CursorMovesTakeTheShortestForm) {
    struct Case {
        int row, col;
        std::string_view expected;
    };
    // From row 10, column 10; the cells there read "...lmnopqrstuvw..." from column 1.
    const Case cases[] = {
        {10, 11, "u"},         // the cell under the cursor written again
        {10, 13, "uvw"},       // three cells again, shorter than CSI 3 C
        {10, 20, "\x1b[20G"},  // as long as CSI 10 C; the column itself comes first
        {10, 9, "\b"},
        {10, 7, "\b\b\b"},
        {10, 2, "\rl"},  // CR and the first cell again
        {10, 1, "\r"},
        {9, 10, "\x1bM"},  // reverse index
        {11, 10,
         "\x1b"
         "D"},            // index
        {11, 1, "\r\n"},  // a line feed after a CR lands in column 1 either way
        {13, 1, "\r\n\n\n"},
        {13, 3, "\r\n\n\nop"},
        {20, 10, "\x1b[20d"},  // line position absolute keeps the column
        {7, 10, "\x1b[7d"},    // as long as CSI 3 A
        {1, 1, "\x1b[H"},
        {1, 40, "\x1b[;40H"},
        {12, 40, "\x1b[12;40H"},
        {25, 80, "\x1b[25;80H"},
    };
    for (const Case& move : cases) {
        resetConsole();
        fillWithLetters();
        locate(10, 10, 1);
        TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
        renderChanges(view, console());
        locate(move.row, move.col);
        EXPECT_EQ(renderChanges(view, console()), move.expected)
            << "to " << move.row << "," << move.col;
    }
}

// After a write in the last column the terminal waits to wrap: only CR, a column or a cursor
// position may follow, never a relative move along the row.
TEST(TerminalOutputTest, AfterLastColumnOnlyAbsoluteColumns) {
    resetConsole();
    fillWithLetters();
    locate(10, 10, 1);
    TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
    renderChanges(view, console());
    locate(10, 80), write("#"), locate(11, 1);
    EXPECT_EQ(renderChanges(view, console()), "\x1b[80G#\r\n");
    locate(10, 80), write("*"), locate(10, 79);
    EXPECT_EQ(renderChanges(view, console()), "\x1bM\x1b[80G*\x1b[79G");
}

TEST(TerminalOutputTest, OneChangedCellCostsOnlyItsNewColour) {
    resetConsole();
    setColors(7, 1);
    clear();
    locate(1, 1, 1);
    TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
    const std::string first = renderChanges(view, console());
    // One colour change for the whole screen of one attribute.
    EXPECT_EQ(std::count(first.begin(), first.end(), 'm'), 1);

    locate(5, 5);
    setColors(14);
    write("A");
    locate(1, 1);
    EXPECT_EQ(renderChanges(view, console()), "\x1b[5;5H\x1b[93mA\x1b[H");
}

// Blanks in an attribute without blink are erased where the terminal's erase gives exactly
// them: the whole terminal, a row's tail (EL only when the terminal ends at column 80) and a
// run within a row (ECH). Blinking blanks are written.
TEST(TerminalOutputTest, BlanksAreErasedWhereThatIsExact) {
    resetConsole();
    setColors(7, 1);
    clear();
    locate(1, 1, 1);
    TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
    EXPECT_EQ(renderChanges(view, console()), "\x1b[0;37;44m\x1b[J\x1b[3 q\x1b[?25h");

    struct Case {
        int cols;  // of the terminal
        int fg, bg, col, length;
        std::string_view expected;
    };
    const Case cases[] = {
        {80, 7, 4, 30, 51, "\x1b[5;30H\x1b[41m\x1b[K\x1b[H"},
        {100, 7, 4, 30, 51, "\x1b[5;30H\x1b[41m\x1b[51X\x1b[H"},
        {80, 7, 4, 30, 20, "\x1b[5;30H\x1b[41m\x1b[20X\x1b[H"},
        {80, 23, 4, 30, 20, "\x1b[5;30H\x1b[5;41m                    \x1b[H"},
    };
    for (const Case& run : cases) {
        resetConsole();
        setColors(7, 1);
        clear();
        locate(1, 1, 1);
        view = clearedView(25, run.cols, ColourDepth::Ansi16);
        renderChanges(view, console());
        locate(5, run.col), setColors(run.fg, run.bg);
        write(std::string(static_cast<std::size_t>(run.length), ' '));
        locate(1, 1);
        EXPECT_EQ(renderChanges(view, console()), run.expected) << run.cols << " columns";
    }
}

// A run of one ASCII character is written once and repeated (REP) when the terminal takes REP;
// other glyphs are never repeated, since some terminals repeat only ASCII.
TEST(TerminalOutputTest, RepeatsAsciiRunsOnlyWhereTerminalCan) {
    for (const bool repeats : {false, true}) {
        resetConsole();
        setColors(7, 1);
        clear();
        locate(1, 1, 1);
        TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
        view.repeatsCharacters = repeats;
        renderChanges(view, console());
        locate(3, 5), write(std::string(20, '_'));
        locate(4, 5), write(std::string(20, '\xCD'));
        locate(1, 1);
        const std::string out = renderChanges(view, console());
        EXPECT_EQ(count(out, "_\x1b[19b"), repeats ? 1u : 0u) << testing::PrintToString(out);
        EXPECT_EQ(count(out, "_"), repeats ? 1u : 20u);
        EXPECT_EQ(count(out, "\u2550"), 20u);
    }
}

#ifdef HAVE_VTERM

// libvterm, a real terminal emulator, fed with what the terminal layer writes.
struct Emulator {
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt{nullptr, vterm_free};
    VTermScreen* screen = nullptr;
    bool cursorVisible = true;
    int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
    int bells = 0;
};

int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* emulator = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) emulator->cursorVisible = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) emulator->cursorShape = value->number;
    return 1;
}

int onBell(void* user) {
    ++static_cast<Emulator*>(user)->bells;
    return 1;
}

const VTermScreenCallbacks CALLBACKS = {
    nullptr, nullptr, nullptr, onTermProp, onBell, nullptr, nullptr, nullptr,
};

void startEmulator(Emulator& emulator, int rows, int cols) {
    emulator.vt.reset(vterm_new(rows, cols));
    vterm_set_utf8(emulator.vt.get(), 1);
    emulator.screen = vterm_obtain_screen(emulator.vt.get());
    vterm_screen_set_callbacks(emulator.screen, &CALLBACKS, &emulator);
    vterm_screen_reset(emulator.screen, 1);
    // What the shell left: text in odd colours, which the clear at start must remove.
    const std::string before = "\x1b[1;31;42mleft over\r\n\x1b[7mmore\x1b[0m";
    vterm_input_write(emulator.vt.get(), before.data(), before.size());
}

void feed(Emulator& emulator, std::string_view bytes) {
    vterm_input_write(emulator.vt.get(), bytes.data(), bytes.size());
    vterm_screen_flush_damage(emulator.screen);
}

bool colourMatches(const VTermColor& got, int colour, ColourDepth depth) {
    const Expected& expected = COLOURS[colour];
    if (depth == ColourDepth::Ansi16) {
        return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == expected.ansiIndex;
    }
    return VTERM_COLOR_IS_RGB(&got) && got.rgb.red == expected.red &&
           got.rgb.green == expected.green && got.rgb.blue == expected.blue;
}

// Compares every cell the terminal can show, and the cursor, with the visible page.
void expectShowsVisiblePage(const Emulator& emulator, ColourDepth depth, int rows = 25,
                            int cols = 80) {
    const ConsoleState& state = console();
    int mismatches = 0;
    for (int row = 1; row <= std::min(rows, SCREEN_ROWS); ++row) {
        for (int col = 1; col <= std::min(cols, SCREEN_COLS); ++col) {
            const std::uint8_t character = cellByte(state.visiblePage, row, col, 0);
            const std::uint8_t attribute = cellByte(state.visiblePage, row, col, 1);
            VTermScreenCell cell{};
            vterm_screen_get_cell(emulator.screen, VTermPos{row - 1, col - 1}, &cell);
            const char32_t glyph = cp437Glyph(character);
            const bool glyphOk = cell.chars[0] == glyph || (glyph == U' ' && cell.chars[0] == 0);
            const bool ok = glyphOk && cell.width == 1 &&
                            colourMatches(cell.fg, attribute & 0x0F, depth) &&
                            colourMatches(cell.bg, (attribute >> 4) & 0x07, depth) &&
                            (cell.attrs.blink != 0) == ((attribute & 0x80) != 0);
            if (!ok && ++mismatches <= 5) {
                ADD_FAILURE() << "cell " << row << "," << col << ": byte " << int(character)
                              << " attribute " << int(attribute) << " shows U+" << std::hex
                              << cell.chars[0] << " width " << int(cell.width);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);

    const CursorPosition& cursor = state.cursors[static_cast<std::size_t>(state.visiblePage)];
    const int col = std::min(cursor.col, SCREEN_COLS);
    const bool fits = cursor.row <= rows && col <= cols;
    const bool shown = (state.cursorVisible || state.editorCursorShown) && fits;
    EXPECT_EQ(emulator.cursorVisible, shown);
    if (shown) {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt.get()), &position);
        EXPECT_EQ(position.row, cursor.row - 1);
        EXPECT_EQ(position.col, col - 1);
        const int start = state.editorCursorShown ? state.editorStartLine : state.startLine;
        EXPECT_EQ(emulator.cursorShape,
                  start >= 5 ? VTERM_PROP_CURSORSHAPE_UNDERLINE : VTERM_PROP_CURSORSHAPE_BLOCK);
    }
}

// The cells beyond the screen on a larger terminal keep what the clear at start left there.
void expectOutsideUntouched(const Emulator& emulator, int rows, int cols) {
    int touched = 0;
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= cols; ++col) {
            if (row <= SCREEN_ROWS && col <= SCREEN_COLS) continue;
            VTermScreenCell cell{};
            vterm_screen_get_cell(emulator.screen, VTermPos{row - 1, col - 1}, &cell);
            if ((cell.chars[0] != 0 || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) && ++touched <= 5) {
                ADD_FAILURE() << "cell " << row << "," << col << " outside the screen changed";
            }
        }
    }
    EXPECT_EQ(touched, 0);
}

// Line feeds as a terminal receives them when its output adds a CR to each (ONLCR).
std::string withCarriageReturns(std::string_view bytes) {
    std::string out;
    for (const char byte : bytes) {
        if (byte == '\n') out += '\r';
        out += byte;
    }
    return out;
}

struct TerminalKind {
    const char* title;
    ColourDepth depth;
    bool repeats;  // the terminal takes REP
};

// Every refresh goes to two emulators: one that takes line feeds as they are and one that
// gets a CR before each, as with and without the terminal's output processing.
class Emulated : public ::testing::TestWithParam<TerminalKind> {
protected:
    void SetUp() override {
        resetConsole();
        start(25, 80);
    }
    void start(int rows, int cols) {
        this->rows = rows;
        this->cols = cols;
        for (Emulator* each : {&emulator, &translated}) {
            startEmulator(*each, rows, cols);
            feed(*each, CLEAR_TERMINAL);
        }
        view = clearedView(rows, cols, GetParam().depth);
        view.repeatsCharacters = GetParam().repeats;
    }
    void refresh() {
        const std::string out = renderChanges(view, console());
        feed(emulator, out);
        feed(translated, withCarriageReturns(out));
    }
    void expectExact() {
        for (const Emulator* each : {&emulator, &translated}) {
            SCOPED_TRACE(each == &emulator ? "line feeds as sent" : "line feeds with CR");
            expectShowsVisiblePage(*each, GetParam().depth, rows, cols);
            expectOutsideUntouched(*each, rows, cols);
        }
    }

    Emulator emulator;
    Emulator translated;
    TerminalView view;
    int rows = 25;
    int cols = 80;
};

TEST_P(Emulated, AllCodesAllColoursExact) {
    fillWithAllCodes(0);
    locate(10, 20, 1);
    refresh();
    expectExact();
}

TEST_P(Emulated, SmallChangesKeepItExact) {
    fillWithAllCodes(0);
    locate(10, 20, 1);
    refresh();

    // Each step changes a little; after each the whole terminal is compared again.
    const std::function<void()> steps[] = {
        [] { locate(2, 3), setColors(14, 1), write("A"); },
        [] { locate(12, 40, 1, 6, 7); },  // underline cursor
        [] { locate(12, 41, 1, 0, 7); },  // block cursor
        [] { locate(7, 1), setColors(20, 4), write("blinking"); },
        [] { locate(7, 3), setColors(4, 4), write("x"); },
        [] {
            locate(8, 1), setColors(7, 0),
                write(
                    "\x1b[2J\x1b[H\r\n\a\x07\x9b"
                    "1J");
        },
        [] { locate(25, 80), setColors(15, 2), write("Z"); },  // last cell: nothing scrolls
        [] { locate(3, 78), write("wrap"); },                  // row 4, pending wrap at col 5
        [] { locate(3, 79), write("ab"); },                    // cursor col 81 shows in 80
        [] { locate(5, 5, 0); },                               // hidden
        [] { console().editorCursorShown = true, console().editorStartLine = 4; },
        [] { console().editorCursorShown = false; },
        [] { console().tone.bellsPending = 2; },
        [] {
            copyPage(0, 1), setPages(std::nullopt, 1, 1), locate(1, 1, 1), setColors(0, 7),
                write("page 1");
        },
        [] { setColors(7, 0), clear(); },
        [] { setPages(std::nullopt, 0, 0); },
        [] { locate(24, 80), setColors(31, 7), write("\xdb"); },
        // Moves in every direction, near and far, with and without cells to write again.
        [] { locate(24, 79); },
        [] { locate(23, 79); },
        [] { locate(23, 1); },
        [] { locate(24, 1); },
        [] { locate(24, 3); },
        [] { locate(20, 77); },
        [] { locate(21, 2); },
        [] { locate(1, 80); },
        // Blank runs and row tails in one attribute, with and without blink, over a page that
        // is one attribute and over one of many.
        [] { setColors(7, 1), clear(), locate(1, 1); },
        [] { locate(3, 10), setColors(15, 4), write(std::string(71, ' ')); },
        [] { locate(4, 10), setColors(15, 4), write(std::string(30, '\0')); },
        [] { locate(5, 10), setColors(31, 4), write(std::string(71, ' ')); },
        [] { locate(25, 1), setColors(0, 3), write(std::string(79, ' ')); },
        [] { locate(6, 1), setColors(14, 2), write(std::string(80, '-')); },     // REP to the edge
        [] { locate(7, 5), setColors(14, 2), write(std::string(20, '\xCD')); },  // never REP
        [] { setColors(15, 0), clear(), locate(12, 12); },
        [] { fillWithAllCodes(0); },
    };
    int step = 0;
    for (const auto& change : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        change();
        refresh();
        expectExact();
    }
    EXPECT_EQ(emulator.bells, 2);
    EXPECT_EQ(console().tone.bellsPending, 0u);
}

// Random runs of cells (blanks, NULs, repeated characters, glyphs of every code, with blink or
// not) and random cursor moves, on terminals of the screen's size, larger and smaller.
TEST_P(Emulated, RandomChangesStayExact) {
    std::mt19937 random(20240611);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (const auto& [rows, cols] : {std::pair{25, 80}, {30, 100}, {20, 60}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
        resetConsole();
        start(rows, cols);
        fillWithAllCodes(0);
        locate(1, 1, 1);
        refresh();
        for (int step = 0; step < 150; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            for (int change = pick(1, 4); change > 0; --change) {
                const int row = pick(1, SCREEN_ROWS);
                const int col = pick(1, SCREEN_COLS);
                const int length = pick(1, SCREEN_COLS - col + 1);
                const int kind = pick(0, 9);
                if (kind == 0) {
                    const int attribute = pick(0, 255);
                    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
                        cellByte(0, 1 + i / SCREEN_COLS, 1 + i % SCREEN_COLS, 0) = ' ';
                        cellByte(0, 1 + i / SCREEN_COLS, 1 + i % SCREEN_COLS, 1) =
                            static_cast<std::uint8_t>(attribute);
                    }
                } else if (kind <= 4) {
                    // A run of one cell value: blank, NUL, ASCII or any code.
                    const int characters[] = {' ', 0, pick(0x21, 0x7E), pick(0, 255)};
                    const int character = characters[pick(0, 3)];
                    const int attribute = pick(0, 255);
                    for (int c = col; c < col + length; ++c) {
                        cellByte(0, row, c, 0) = static_cast<std::uint8_t>(character);
                        cellByte(0, row, c, 1) = static_cast<std::uint8_t>(attribute);
                    }
                } else if (kind <= 6) {
                    for (int c = col; c < col + pick(1, length); ++c) {
                        cellByte(0, row, c, 0) = static_cast<std::uint8_t>(pick(0, 255));
                        cellByte(0, row, c, 1) = static_cast<std::uint8_t>(pick(0, 255));
                    }
                } else {
                    locate(row, col, pick(0, 4) > 0 ? 1 : 0, pick(0, 7), 7);
                }
            }
            refresh();
            expectExact();
            if (HasFailure()) return;
        }
    }
}

TEST_P(Emulated, SmallerShowsWhatFits) {
    start(20, 60);
    fillWithAllCodes(0);
    locate(19, 60, 1);
    refresh();
    expectExact();
    locate(22, 5);  // the cursor outside the part shown is not shown
    refresh();
    expectExact();
    locate(1, 61);
    refresh();
    expectExact();
}

// On a terminal larger than the screen nothing beyond column 80 or row 25 is painted: erasing
// stays within the screen.
TEST_P(Emulated, LargerKeepsItsOutside) {
    start(30, 100);
    const std::function<void()> steps[] = {
        [] { setColors(7, 1), clear(), locate(1, 1, 1); },
        [] { locate(5, 40), setColors(7, 4), write(std::string(41, ' ')); },
        [] { locate(25, 1), setColors(0, 3), write(std::string(80, ' ')); },
        [] { setColors(15, 2), clear(); },
        [] { fillWithAllCodes(0); },
    };
    for (const auto& change : steps) {
        change();
        refresh();
        expectExact();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Emulated,
    ::testing::Values(TerminalKind{"Ansi16", ColourDepth::Ansi16, false},
                      TerminalKind{"TrueColour", ColourDepth::TrueColour, false},
                      TerminalKind{"Ansi16Rep", ColourDepth::Ansi16, true},
                      TerminalKind{"TrueColourRep", ColourDepth::TrueColour, true}),
    testsupport::NameFromTitle());

#else

TEST(Emulated, NeedsLibvterm) {
    GTEST_SKIP() << "libvterm is not installed: the drawn screen is not checked";
}

#endif

}  // namespace
}  // namespace console

namespace console {
namespace {

// Cells holding the byte 0 show the glyphs data entry puts over them: a character code page
// 437 lacks, and a wide one over two cells; a cell changed back shows its byte again.
TEST(TerminalOutputTest, GlyphsShowOverTheirCells) {
    resetConsole();
    setColors(7, 0);
    clear();
    locate(1, 1, 0);
    TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
    renderChanges(view, console());
    const auto glyphAt = [](int col, char32_t glyph) {
        cellByte(0, 3, col, 0) = 0;
        console().glyphs[static_cast<std::size_t>(2 * SCREEN_COLS + col - 1)] = glyph;
    };
    glyphAt(5, U'Ø');
    glyphAt(6, U'漢');
    glyphAt(7, WIDE_RIGHT_HALF);
    glyphAt(8, U'Ł');
    EXPECT_EQ(renderChanges(view, console()), "\x1b[3;5HØ漢Ł");
    EXPECT_EQ(renderChanges(view, console()), "");
    // The wide glyph gives way to two narrow characters.
    cellByte(0, 3, 6, 0) = 'a';
    cellByte(0, 3, 7, 0) = 'b';
    EXPECT_EQ(renderChanges(view, console()), "\b\b\bab");
    // A right half without its wide glyph is a blank.
    glyphAt(20, WIDE_RIGHT_HALF);
    EXPECT_EQ(renderChanges(view, console()), "");
}

}  // namespace
}  // namespace console
