/*
 * Checks the banner cell by cell and then the file names that loadScreen derives, by running it
 * against real image files in a scratch directory. Each image carries its own file name in its
 * first row, so reading page 0 back tells which file was loaded. Names arrive through a set
 * command line or through a pipe that takes the keyboard's place. The fixture puts back the
 * keyboard, the command line and the working directory, which belong to the whole process.
 */
#include "designer/designer_startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "designer/designer_state.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_names.h"

namespace designer {
namespace {

namespace fs = std::filesystem;
using console::cellOffset;
using console::console;
using testsupport::PrintTo;

int charOf(int row, int col) {
    return console().memory[static_cast<std::size_t>(cellOffset(0, row, col))];
}
// The attribute is the byte right after the character of the same cell.
int attributeOf(int row, int col) {
    return console().memory[static_cast<std::size_t>(cellOffset(0, row, col) + 1)];
}

TEST(ShowBanner, PaintsStartUpScreenOnPageZeroAndPromptCursor) {
    console::resetConsole();
    console::setPages(0, 2, 3);  // whatever pages were in use, page 0 is shown afterwards

    showBanner();

    const std::string banner = std::string(17, ' ') + "V a n t r e o";
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            int character = ' ';
            int attribute = 0x17;  // light grey on blue
            // The banner is 17 blanks and 13 characters, so its yellow ends at column 30 and the
            // rest of the row keeps the colour of the clear.
            if (row == 1 && col <= 30) {
                character = static_cast<unsigned char>(banner[static_cast<std::size_t>(col - 1)]);
                attribute = 0x1E;  // yellow on blue
            } else if (row == 2 && col <= 61) {
                // The rule follows 15 blanks and is 46 long, so it covers columns 16 to 61.
                character = col >= 16 ? 205 : ' ';
                attribute = 0x1E;
            }
            ASSERT_EQ(charOf(row, col), character) << "row " << row << " col " << col;
            ASSERT_EQ(attributeOf(row, col), attribute) << "row " << row << " col " << col;
        }
    }
    const console::ConsoleState& s = console();
    EXPECT_EQ(s.activePage, 0);
    EXPECT_EQ(s.visiblePage, 0);
    EXPECT_EQ(s.cursors[0].row, 10);
    EXPECT_EQ(s.cursors[0].col, 1);
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.startLine, 6);
    EXPECT_EQ(s.stopLine, 7);
    EXPECT_EQ(s.attribute, 0x17);
}

// A screen image whose first row names the file, so the test sees which one was loaded.
void writeImageNamed(const fs::path& path, const std::string& marker) {
    // The list of characters keeps the zero bytes, which would end a plain string literal early.
    std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
    for (int cell = 0; cell < 2000; ++cell) {
        const auto at = static_cast<std::size_t>(cell);
        bytes += at < marker.size() ? marker[at] : '.';
        // This attribute differs from both banner colours, so a cell left over from the banner can
        // be told from a loaded one.
        bytes += '\x4E';
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string loadedMarker(std::size_t length) {
    std::string text;
    for (int col = 1; col <= static_cast<int>(length); ++col)
        text += static_cast<char>(charOf(1, col));
    return text;
}

// imageFile is also the marker expected on the screen, so it must match one of the names SetUp
// writes, with forward slashes. An empty workDirectory means the scratch directory itself.
struct NameCase {
    const char* title;
    std::string given;  // on the command line, or typed when typed is true
    bool typed;
    std::string imageFile;  // the file that must be loaded, relative to the scratch directory
    std::string baseName;
    std::string workDirectory;  // where the designer runs, relative to the scratch directory
};

// The base name ends at the first dot of the last part, while the file keeps its full name:
// MENU.V2.SCR is loaded whole but gives MENU. Blanks around a typed name are dropped, yet the
// final blank of an argument stays, hence "MENU .SCR".
const NameCase NAME_CASES[] = {
    {"lower case", "menu", false, "MENU.SCR", "MENU", ""},
    {".SCR given", "MENU.SCR", false, "MENU.SCR", "MENU", ""},
    {"other extension", "MENU.IMG", false, "MENU.IMG", "MENU", ""},
    {"two dots", "MENU.V2.SCR", false, "MENU.V2.SCR", "MENU", ""},
    {"a final dot", "MENU.", false, "MENU.", "MENU", ""},
    {"a directory", "SCREENS\\MENU", false, "SCREENS/MENU.SCR", "SCREENS\\MENU", ""},
    {"dot in a directory", "OLD.V1\\MENU", false, "OLD.V1/MENU.SCR", "OLD.V1\\MENU", ""},
    {"parent directory", "..\\MENU.SCR", false, "MENU.SCR", "..\\MENU", "SCREENS"},
    {"a final blank", "menu ", false, "MENU .SCR", "MENU ", ""},
    {"typed extension", "menu.img", true, "MENU.IMG", "MENU", ""},
    {"typed with blanks", "  old.v1/menu  ", true, "OLD.V1/MENU.SCR", "OLD.V1/MENU", ""},
    {"empty answer", "", true, ".SCR", "", ""},
};

class LoadScreenNames : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::create_directory(scratch_ / "SCREENS");
        fs::create_directory(scratch_ / "OLD.V1");
        for (const char* file : {"MENU.SCR", "MENU.IMG", "MENU.V2.SCR", "MENU.", "MENU .SCR",
                                 ".SCR", "SCREENS/MENU.SCR", "OLD.V1/MENU.SCR"}) {
            writeImageNamed(scratch_ / file, file);
        }
        console::resetConsole();
        // loadScreen places the cursor from this state, so the table test's expected row 1, column
        // 1 depends on the reset.
        resetState();
    }
    void TearDown() override {
        // The keyboard goes back to standard input before the pipe is closed, so it is not left on
        // a closed descriptor.
        console::setKeyboardInput(STDIN_FILENO);
        console::setCommandLine(0, nullptr);
        if (keys_ >= 0) ::close(keys_);
        // This happens before the members are destroyed, so the process has left the scratch
        // directory by then.
        fs::current_path(previous_);
    }

    // The whole text is written before anything reads it, so it must fit in the pipe's buffer.
    // With the write end closed, the input ends after the last key.
    void typeKeys(const std::string& keys) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        ::close(fds[1]);
        keys_ = fds[0];
        console::setKeyboardInput(keys_);
    }

    // This member must stay ahead of scratch_, which is initialised from it.
    const testsupport::ScratchDirectory scratchDirectory_;
    const fs::path scratch_ = scratchDirectory_.path;
    fs::path previous_;
    int keys_ = -1;
};

TEST_P(LoadScreenNames, LoadsImageKeepsBaseName) {
    const NameCase& c = GetParam();
    fs::current_path(scratch_ / c.workDirectory);
    std::string program = "kovrix";
    std::string argument = c.given;
    std::vector<char*> argv{program.data()};
    // A typed case passes the program name alone, which makes loadScreen ask for the name.
    if (!c.typed) argv.push_back(argument.data());
    console::setCommandLine(static_cast<int>(argv.size()), argv.data());
    if (c.typed) typeKeys(c.given + "\r");
    showBanner();

    // The old text shows that baseName is replaced even when the result is empty, as for the empty
    // answer.
    std::string baseName = "left over";
    loadScreen(baseName);

    EXPECT_EQ(baseName, c.baseName);
    EXPECT_EQ(loadedMarker(c.imageFile.size()), c.imageFile);
    EXPECT_EQ(attributeOf(25, 80), 0x4E);  // the whole page, banner and prompt gone
    EXPECT_EQ(console().cursors[0].row, 1);
    EXPECT_EQ(console().cursors[0].col, 1);
    EXPECT_TRUE(console().cursorVisible);
    EXPECT_EQ(console().startLine, 6);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadScreenNames, ::testing::ValuesIn(NAME_CASES));

// This test runs once, outside the table, so it must not call GetParam.
TEST_F(LoadScreenNames, PutsTheCursorWhereTheDesignerStateSays) {
    fs::current_path(scratch_);
    std::string program = "kovrix";
    std::string argument = "MENU";
    char* argv[] = {program.data(), argument.data()};
    console::setCommandLine(2, argv);
    // The position differs from the 1, 1 expected in the table test, so a fixed cursor position
    // would fail here.
    state().cursorRow = 7;
    state().cursorCol = 33;

    std::string baseName;
    loadScreen(baseName);

    EXPECT_EQ(console().cursors[0].row, 7);
    EXPECT_EQ(console().cursors[0].col, 33);
}

}  // namespace
}  // namespace designer
