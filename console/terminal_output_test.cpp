#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "console/cp437.h"
#include "console/text_screen.h"

#ifdef HAVE_VTERM
#include <vterm.h>
#endif

namespace console {
namespace {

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

// One CUP sequence: ESC [ row ; col H, either number left out when it is 1.
bool isOneCursorPosition(std::string_view out) {
    if (out.size() < 3 || out.substr(0, 2) != "\x1b[" || out.back() != 'H') return false;
    const std::string_view numbers = out.substr(2, out.size() - 3);
    return numbers.find_first_not_of("0123456789;") == std::string_view::npos &&
           std::count(numbers.begin(), numbers.end(), ';') <= 1;
}

TEST(TerminalOutputTest, ColourDepthFollowsColorterm) {
    EXPECT_EQ(colourDepthFor("truecolor"), ColourDepth::TrueColour);
    EXPECT_EQ(colourDepthFor("24bit"), ColourDepth::TrueColour);
    EXPECT_EQ(colourDepthFor(nullptr), ColourDepth::Ansi16);
    EXPECT_EQ(colourDepthFor(""), ColourDepth::Ansi16);
    EXPECT_EQ(colourDepthFor("256color"), ColourDepth::Ansi16);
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

TEST(TerminalOutputTest, CursorOnlyMoveIsOneCursorPosition) {
    resetConsole();
    fillWithAllCodes(0);
    locate(3, 4, 1);
    TerminalView view = clearedView(25, 80, ColourDepth::Ansi16);
    renderChanges(view, console());
    for (const auto& [row, col] : {std::pair{3, 5}, {4, 5}, {24, 80}, {1, 1}, {25, 1}}) {
        locate(row, col, 1);
        const std::string out = renderChanges(view, console());
        EXPECT_TRUE(isOneCursorPosition(out)) << testing::PrintToString(out);
    }
}

TEST(TerminalOutputTest, OneChangedCellCostsOnlyTheColourThatChanged) {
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

class TerminalEmulatorTest : public ::testing::TestWithParam<ColourDepth> {
protected:
    void SetUp() override {
        resetConsole();
        startEmulator(emulator, 25, 80);
        view = clearedView(25, 80, GetParam());
        feed(emulator, CLEAR_TERMINAL);
    }
    void refresh() { feed(emulator, renderChanges(view, console())); }

    Emulator emulator;
    TerminalView view;
};

TEST_P(TerminalEmulatorTest, AllCodesInManyAttributesShowExactly) {
    fillWithAllCodes(0);
    locate(10, 20, 1);
    refresh();
    expectShowsVisiblePage(emulator, GetParam());
}

TEST_P(TerminalEmulatorTest, SmallChangesKeepTheTerminalExact) {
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
    };
    int step = 0;
    for (const auto& change : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        change();
        refresh();
        expectShowsVisiblePage(emulator, GetParam());
    }
    EXPECT_EQ(emulator.bells, 2);
    EXPECT_EQ(console().tone.bellsPending, 0u);
}

TEST_P(TerminalEmulatorTest, SmallerTerminalShowsThePartThatFits) {
    startEmulator(emulator, 20, 60);
    view = clearedView(20, 60, GetParam());
    feed(emulator, CLEAR_TERMINAL);
    fillWithAllCodes(0);
    locate(19, 60, 1);
    refresh();
    expectShowsVisiblePage(emulator, GetParam(), 20, 60);
    locate(22, 5);  // the cursor outside the part shown is not shown
    refresh();
    expectShowsVisiblePage(emulator, GetParam(), 20, 60);
    locate(1, 61);
    refresh();
    expectShowsVisiblePage(emulator, GetParam(), 20, 60);
}

INSTANTIATE_TEST_SUITE_P(ColourDepths, TerminalEmulatorTest,
                         ::testing::Values(ColourDepth::Ansi16, ColourDepth::TrueColour),
                         [](const auto& info) {
                             return info.param == ColourDepth::Ansi16 ? "Ansi16" : "TrueColour";
                         });

#else

TEST(TerminalEmulatorTest, NeedsLibvterm) {
    GTEST_SKIP() << "libvterm is not installed: the drawn screen is not checked";
}

#endif

}  // namespace
}  // namespace console
