// kovrix's start-up as the user sees it in a terminal: the banner, the name prompt and its
// echo, the loaded screen, and the stop for a file that is not there.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/terminal_session.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::PrintTo;
using testsupport::ScratchDirectory;
using testsupport::ShownCell;
using testsupport::TerminalSession;

// Colours follow the PC text attribute's numbering, where blue is 1 and yellow 14, not the ANSI
// order, where blue is 4; the shown cells are compared in these numbers.
constexpr int BLUE = 1;
constexpr int LIGHT_GREY = 7;
constexpr int YELLOW = 14;
constexpr int UNDERLINE_CURSOR = 2;  // libvterm's number for the underline shape

const std::string PROMPT = "Please enter name of file [.SCR]:";

// A screen in several colours whose first row names it.
std::string markedScreen(const std::string& marker) {
    // An attribute has the background in its high hex digit and the foreground in its low one:
    // 0x30 is black on cyan, 0x4F white on red. Each text has its own colours, so a load that
    // dropped or shifted attributes would not match.
    std::string screen = testsupport::filledScreen(' ', 0x30);
    testsupport::putText(screen, 1, 1, marker, 0x4F);
    testsupport::putText(screen, 12, 20, "Customer \xCD\xCD\xB3 number", 0x1E);
    testsupport::putText(screen, 25, 71, "last row", 0x02);
    return screen;
}

void writeImage(const fs::path& path, const std::string& marker) {
    testsupport::writeFileBytes(path, testsupport::imageFile(markedScreen(marker)));
}

void startKovrix(TerminalSession& session, const fs::path& directory,
                 std::vector<std::string> arguments = {}) {
    testsupport::startSession(session, {KOVRIX_PATH, std::move(arguments), directory});
}

// Blinking is not compared, only the glyph and the two colours.
bool cellIs(const ShownCell& cell, char32_t glyph, int foreground, int background) {
    return cell.glyph == glyph && cell.foreground == foreground && cell.background == background;
}

class DesignerStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests built on this class need
        // no check of their own.
        if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    }
    ScratchDirectory scratch_;
};

TEST_F(DesignerStartUp, ShowsBannerAndPromptThenTheLoadedScreen) {
    writeImage(scratch_.path / "MENU.SCR", "MENU.SCR");
    TerminalSession session;
    startKovrix(session, scratch_.path);
    // Only the prompt is waited for. The loop below looks at each cell once, so it relies on the
    // banner and the blue background being drawn before the prompt.
    ASSERT_TRUE(waitForText(session, 10, 1, PROMPT)) << shownRow(session, 10);

    // 17 blanks and 13 characters fill columns 1 to 30, the span tested in row 1; that limit also
    // keeps the index inside the string.
    const std::string banner = std::string(17, ' ') + "V a n t r e o";
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const ShownCell cell = shownCell(session, row, col);
            char32_t glyph = U' ';
            int foreground = LIGHT_GREY;
            if (row == 1 && col <= 30) {
                glyph = static_cast<char32_t>(banner[static_cast<std::size_t>(col - 1)]);
                foreground = YELLOW;
            } else if (row == 2 && col <= 61) {
                glyph = col >= 16 ? U'\u2550' : U' ';  // the double rule
                foreground = YELLOW;
            } else if (row == 10 && col <= 33) {
                glyph = static_cast<char32_t>(PROMPT[static_cast<std::size_t>(col - 1)]);
            }
            // A blank's colour cannot be seen; its background can.
            if (glyph == U' ') foreground = cell.foreground;
            ASSERT_TRUE(cellIs(cell, glyph, foreground, BLUE))
                << "row " << row << " col " << col << " shows U+" << std::hex
                << static_cast<unsigned>(cell.glyph) << std::dec << " in " << cell.foreground
                << " on " << cell.background;
        }
    }
    EXPECT_EQ(shownCursor(session).row, 10);
    // The prompt's 33 characters end in column 33, so typing starts in 34; four letters later the
    // cursor is in 38.
    EXPECT_EQ(shownCursor(session).col, 34);
    EXPECT_TRUE(session.cursorVisible);
    EXPECT_EQ(session.cursorShape, UNDERLINE_CURSOR);

    // The name echoes as typed, right after the colon.
    typeKeys(session, "menu");
    ASSERT_TRUE(waitForText(session, 10, 34, "menu")) << shownRow(session, 10);
    EXPECT_TRUE(cellIs(shownCell(session, 10, 34), U'm', LIGHT_GREY, BLUE));
    EXPECT_EQ(shownCursor(session).col, 38);

    typeKeys(session, "\r");
    const std::string screen = markedScreen("MENU.SCR");
    ASSERT_TRUE(waitUntil(session, [&] { return screenDifference(session, screen).empty(); }))
        << screenDifference(session, screen);
    // The picture can be complete before the cursor has gone home, so the row is waited for and
    // the column read after it.
    EXPECT_TRUE(waitUntil(session, [&] { return shownCursor(session).row == 1; }));
    EXPECT_EQ(shownCursor(session).col, 1);
    EXPECT_TRUE(session.cursorVisible);

    typeKeys(session, "\x1b");
    EXPECT_EQ(waitForExit(session), 0);
}

// The name given on the command line or typed, the files there, and the one loaded.
struct LoadCase {
    const char* title;
    std::vector<std::string> arguments;
    // Empty when the name is in arguments; otherwise it ends with the carriage return that enters
    // it, and the test waits for the prompt before typing it.
    std::string typed;
    std::vector<std::string> files;
    std::string loaded;
};

class DesignerLoadName : public DesignerStartUp, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(DesignerLoadName, OpensTheFileTheNameGives) {
    const LoadCase& c = GetParam();
    fs::create_directory(scratch_.path / "OLD.V1");
    // Each image carries its own file name in its first row, so the screen shows which of the
    // files was opened.
    for (const std::string& file : c.files) writeImage(scratch_.path / file, file);
    TerminalSession session;
    startKovrix(session, scratch_.path, c.arguments);
    if (!c.typed.empty()) {
        ASSERT_TRUE(waitForText(session, 10, 1, PROMPT));
        typeKeys(session, c.typed);
    }

    const std::string screen = markedScreen(c.loaded);
    EXPECT_TRUE(waitUntil(session, [&] { return screenDifference(session, screen).empty(); }))
        << shownRow(session, 1);
    typeKeys(session, "\x1b");
    EXPECT_EQ(waitForExit(session), 0);
}

// Each case sets the wanted image beside one that a wrong rule could open. Only a dot in the last
// part of the path counts as an extension: a typed menu becomes MENU.SCR, MENU. stays as it is,
// and the menu in old.v1 still gets .SCR. An empty answer is extended too, which gives the name
// .SCR.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignerLoadName,
    ::testing::Values(
        LoadCase{"image in lower case", {"menu"}, "", {"menu.scr", "menu"}, "menu.scr"},
        LoadCase{"typed name gets .SCR", {}, "menu\r", {"MENU.SCR", "MENU"}, "MENU.SCR"},
        // Upper-cased before it is looked up, so the entry of that very name wins.
        LoadCase{"upper case wins", {}, "menu.scr\r", {"menu.scr", "MENU.SCR"}, "MENU.SCR"},
        LoadCase{"its own extension", {"menu.img"}, "", {"MENU.IMG", "MENU.SCR"}, "MENU.IMG"},
        LoadCase{"two dots", {}, "Menu.V2.Scr\r", {"MENU.V2.SCR", "MENU.SCR"}, "MENU.V2.SCR"},
        LoadCase{"a final dot", {"MENU."}, "", {"MENU.", "MENU.SCR"}, "MENU."},
        LoadCase{"dot in a directory",
                 {"old.v1\\menu"},
                 "",
                 {"OLD.V1/MENU.SCR", "OLD.V1/MENU"},
                 "OLD.V1/MENU.SCR"},
        LoadCase{"empty answer", {}, "\r", {".SCR", "MENU.SCR"}, ".SCR"}));

TEST_F(DesignerStartUp, MissingFileStopsWithFileNotFoundOnScreen) {
    TerminalSession session;
    startKovrix(session, scratch_.path, {"NOPE"});
    // The module name is padded to eight characters, which with the separating space makes three
    // blanks after KOVRIX. The text stops before the address, so its value is not tested.
    const std::string report = "File not found in module KOVRIX   at address ";
    ASSERT_TRUE(waitUntil(session, [&] {
        for (int row = 1; row <= 25; ++row) {
            if (shownRow(session, row).starts_with(report)) return true;
        }
        return false;
    })) << session.output;
    ASSERT_TRUE(waitUntil(session, [&] {
        for (int row = 1; row <= 25; ++row) {
            if (shownRow(session, row).starts_with("Hit any key to return to system")) return true;
        }
        return false;
    }));
    EXPECT_FALSE(session.ended);  // it waits for the key
    // A key sent during the pause would be discarded with the rest, and the program would go on
    // waiting for one.
    pumpOutput(session, 400ms);   // the pause before the keyboard is emptied
    typeKeys(session, "x");
    EXPECT_EQ(waitForExit(session), 1);
}

// Input and output are not a terminal here, so this runs without libvterm, and the program must
// end without a further key.
TEST(DesignerStartUpRedirected, MissingFileStderrReportNoLoad) {
    ScratchDirectory scratch;
    const testsupport::RunResult run =
        testsupport::runProgram({KOVRIX_PATH, {}, "nope\r", scratch.path, 10s});

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.err.starts_with("File not found in module KOVRIX   at address ")) << run.err;
    // The carriage return that enters the name comes out as a newline after the echoed letters.
    EXPECT_TRUE(run.out.find(PROMPT + "nope\n") != std::string::npos) << run.out;
    EXPECT_TRUE(testsupport::directoryContents(scratch.path).empty());
}

TEST(DesignerStartUpRedirected, ReportAfterPartLineOnNewLine) {
    // The keys end while the name is typed: the prompt was the last text sent to the output.
    ScratchDirectory scratch;
    const testsupport::RunResult run =
        testsupport::runProgram({KOVRIX_PATH, {}, "AB", scratch.path, 10s});

    EXPECT_EQ(run.exitStatus, 1);
    // The line was never entered, and its letters AB do not appear in the output; the newline
    // after the prompt keeps the report from continuing the prompt's line.
    EXPECT_TRUE(run.out.ends_with(PROMPT + "\n")) << run.out;
    EXPECT_TRUE(run.err.starts_with("Input past end of file in module KOVRIX")) << run.err;
}

}  // namespace
