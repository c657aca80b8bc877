// trellamo as a whole program: dumps in a scratch directory, the name on the command line
// or typed on standard input, the image it writes and the way it fails.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/failure_report.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using testsupport::directoryContents;
using testsupport::imageFile;
using testsupport::paintedScreen;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

// 25 rows of 80 cells; a dump holds two bytes for each, 4000 in all.
constexpr int PAINTED_CELLS = 2000;

// Every character code and every attribute byte, each many times, in no simple relation.
std::string everyByteDump() {
    std::string dump;
    for (int cell = 0; cell < PAINTED_CELLS; ++cell) {
        dump += static_cast<char>(cell & 0xFF);
        // As 37 is odd, any 256 cells in a row go through all 256 attributes. Cell 0 gets 0Bh,
        // cell 1 30h, cell 4 9Fh, which has the blink bit. The pairs repeat after 256 cells, so
        // not every character meets every attribute.
        dump += static_cast<char>((cell * 37 + 11) & 0xFF);
    }
    return dump;
}

using testsupport::PrintTo;

// With arguments the name comes from the command line; without them the converter asks, and typed
// is what it reads. The time limit keeps a converter that waits for more input from holding up the
// tests.
RunResult runTrellamo(const fs::path& directory, std::vector<std::string> arguments,
                      std::string typed = {}) {
    return testsupport::runProgram({TRELLAMO_PATH, std::move(arguments), std::move(typed),
                                    directory, std::chrono::seconds(10)});
}

using testsupport::isReport;

TEST(Converter, ImageHoldsEveryCharacterAndAttributeNoBlink) {
    ScratchDirectory scratch;
    const std::string dump = everyByteDump();
    writeFileBytes(scratch.path / "ALL.DMP", dump);

    const RunResult run = runTrellamo(scratch.path, {"ALL.DMP"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const auto image = readFileBytes(scratch.path / "ALL.SCR");
    // Stops here when there is no image, since the lines below read through the pointer.
    ASSERT_TRUE(image);
    // A header of 7 bytes and the 4000 bytes of the screen.
    ASSERT_EQ(image->size(), 4007u);
    EXPECT_EQ(*image, imageFile(paintedScreen(dump)));
    // Row 25, column 80 is painted where it belongs: nothing scrolled after it.
    EXPECT_EQ((*image)[7 + 3998], dump[3998]);
    // A scroll would have pushed row 1 off the top, so the first cell is checked along with the
    // last.
    EXPECT_EQ((*image)[7], dump[0]);
}

TEST(Converter, BytesAfterTheScreenAreNeverUsed) {
    ScratchDirectory scratch;
    const std::string screen = everyByteDump();
    // The 6004 extra bytes differ from a blank screen, so any that were painted or written would
    // show in the image.
    writeFileBytes(scratch.path / "LONG.DMP", screen + std::string(6000, '\xC7') + "tail");

    const RunResult run = runTrellamo(scratch.path, {"LONG.DMP"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFileBytes(scratch.path / "LONG.SCR"), imageFile(paintedScreen(screen)));
}

TEST(Converter, ADumpOfZeroBytesGivesCellsOfZeroBytes) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "ZERO.DMP", std::string(4000, '\0'));

    EXPECT_EQ(runTrellamo(scratch.path, {"ZERO.DMP"}).exitStatus, 0);
    // The expected screen is given directly, not through paintedScreen: characters of 00h must
    // stay 00h and not turn into blanks.
    EXPECT_EQ(readFileBytes(scratch.path / "ZERO.SCR"), imageFile(std::string(4000, '\0')));
}

// Where the dump lies, how it is named, and where its image must appear.
struct NameCase {
    // Also becomes the name of the test, so it must be unique within the table.
    const char* title;
    std::vector<std::string> directories;  // made first, relative to the scratch directory
    // Relative to the scratch directory and spelt as on disk, while arguments and typed hold the
    // name as a user gives it, with backslashes or in another case.
    std::string dumpFile;                  // the dump's path
    std::string workDirectory;             // where the converter runs ("" the scratch one)
    // When empty, the converter asks for the name and reads typed instead.
    std::vector<std::string> arguments;
    // Each answer ends with \r, as the Enter key sends it.
    std::string typed;
    // Relative to the scratch directory, not to workDirectory: the dump named ..\DUMP.BIN from
    // work gets its image beside itself, one level up.
    std::string imageFile;  // where the image must appear
    std::string oldImage;   // a file there already, to be replaced
};

// The image name is the dump's name cut at its first dot, with SCR added. A dot in a directory
// does not count: OLD.V1\DUMP gives OLD.V1/DUMP.SCR. Arguments are upper-cased and typed names are
// not, but whatever exists on disk is found in any case and keeps its spelling. So
// SCREENS\MENU.DMP writes screens/MENU.SCR, a new file in the old directory, and FORM.DMP replaces
// form.scr and makes no second file.
const NameCase NAME_CASES[] = {
    {"extension is replaced", {}, "SCREEN.DMP", "", {"SCREEN.DMP"}, "", "SCREEN.SCR", ""},
    {"no dot: opened as it is", {}, "DUMP", "", {"DUMP"}, "", "DUMP.SCR", ""},
    {"several dots: the first", {}, "MENU.V2.DMP", "", {"MENU.V2.DMP"}, "", "MENU.SCR", ""},
    {"argument is upper-cased", {}, "screen.dmp", "", {"screen.dmp"}, "", "SCREEN.SCR", ""},
    {"typed name keeps case",
     {"sub"},
     "sub/screen.dmp",
     "",
     {},
     "sub/screen.dmp\r",
     "sub/screen.SCR",
     ""},
    {"dump in parent dir", {"work"}, "DUMP.BIN", "work", {"..\\DUMP.BIN"}, "", "DUMP.SCR", ""},
    {"a backslash path",
     {"SCREENS"},
     "SCREENS/MENU.DMP",
     "",
     {"SCREENS\\MENU.DMP"},
     "",
     "SCREENS/MENU.SCR",
     ""},
    {"a slash path",
     {"SCREENS"},
     "SCREENS/MENU.DMP",
     "",
     {"SCREENS/MENU.DMP"},
     "",
     "SCREENS/MENU.SCR",
     ""},
    {"dot in directory only",
     {"OLD.V1"},
     "OLD.V1/DUMP",
     "",
     {"OLD.V1\\DUMP"},
     "",
     "OLD.V1/DUMP.SCR",
     ""},
    {"directory in other case",
     {"screens"},
     "screens/menu.dmp",
     "",
     {"SCREENS\\MENU.DMP"},
     "",
     "screens/MENU.SCR",
     ""},
    {"other-case SCR replaced", {}, "FORM.DMP", "", {"FORM.DMP"}, "", "form.scr", "form.scr"},
    {"quoted name with blank", {}, "MY DUMP.DMP", "", {}, "\"MY DUMP.DMP\"\r", "MY DUMP.SCR", ""},
    {"blanks round typed name", {}, "DUMP.DMP", "", {}, "  DUMP.DMP  \r", "DUMP.SCR", ""},
    {"two items, then one", {}, "DUMP.DMP", "", {}, "A,B\rDUMP.DMP\r", "DUMP.SCR", ""},
    {"Ctrl-T: function keys on",
     {},
     "DUMP.DMP",
     "",
     {},
     "\x14"
     "DUMP.DMP\r",
     "DUMP.SCR",
     ""},
};

class ConverterNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ConverterNames, WritesImage) {
    const NameCase& c = GetParam();
    ScratchDirectory scratch;
    for (const std::string& directory : c.directories)
        fs::create_directories(scratch.path / directory);
    const std::string dump = everyByteDump();
    writeFileBytes(scratch.path / c.dumpFile, dump);
    // Longer than the 4007 bytes of an image, so that a file overwritten without being cut would
    // keep a tail of x and fail.
    if (!c.oldImage.empty()) writeFileBytes(scratch.path / c.oldImage, std::string(9000, 'x'));
    // Taken before the run and then given the one change allowed: a new entry for the image, or
    // new bytes for the old one.
    auto expected = directoryContents(scratch.path);
    expected[c.imageFile] = imageFile(paintedScreen(dump));

    const RunResult run = runTrellamo(scratch.path / c.workDirectory, c.arguments, c.typed);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Nothing else appears or changes: the dump stays as it was.
    EXPECT_EQ(directoryContents(scratch.path), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ConverterNames, ::testing::ValuesIn(NAME_CASES),
                         testsupport::NameFromTitle());

TEST(Converter, AskingShowsPromptTwoItemAnswerAskedAgain) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "DUMP.DMP", everyByteDump());

    const RunResult run = runTrellamo(scratch.path, {}, "A,B\rDUMP.DMP\r");

    EXPECT_EQ(run.exitStatus, 0);
    const std::string prompt = "Please enter filename to be displayed: ";
    // The prompt must be the very first output, so it is compared at position 0 and not searched
    // for.
    ASSERT_EQ(run.out.compare(0, prompt.size(), prompt), 0) << run.out;
    const std::size_t redo = run.out.find("Redo from start");
    ASSERT_NE(redo, std::string::npos);
    // The search starts at the message, so the first prompt cannot satisfy it: the question has to
    // be put again.
    EXPECT_NE(run.out.find(prompt, redo), std::string::npos);
}

// How the dump or its name fails, and with what.
struct FailureCase {
    const char* title;
    // Run in the fresh scratch directory before the snapshot, so what it makes counts as the state
    // to be kept.
    std::function<void(const fs::path&)> setUp;
    std::vector<std::string> arguments;
    std::string typed;
    std::string message;
    // 1 for an error with a report, 130 for Ctrl-C; the test also chooses the expected form of the
    // error output by it.
    int exitStatus;
    // Looked at only in cases with arguments; a typed name brings the prompt into the output as
    // well.
    bool painted;  // the failure comes after the painting
};

// Gives a setup step that writes the first size bytes of the usual dump, and fills up with z
// beyond 4000. 3840 bytes are 24 rows of 160, 3999 miss only the last attribute. The step holds
// copies of its name and size because it runs long after this call has returned.
std::function<void(const fs::path&)> dumpOf(std::string name, std::size_t size) {
    return [name, size](const fs::path& root) {
        writeFileBytes(root / name, everyByteDump().substr(0, std::min<std::size_t>(size, 4000)) +
                                        std::string(size > 4000 ? size - 4000 : 0, 'z'));
    };
}

// For cases where the name or the answer alone decides the outcome.
const auto NOTHING = [](const fs::path&) {};

// Trouble with the dump or its name comes before any painting, even when a single byte is missing,
// so no partial screen is shown. Trouble with the image comes after it, because the image is
// opened only once the screen is painted. That covers a dump whose own name is the image name:
// X.SCR would be written over itself, and x.scr meets the same end although its image name is
// spelt x.SCR.
const FailureCase FAILURE_CASES[] = {
    {"an empty answer", NOTHING, {}, "\r", "Bad file name or number", 1, false},
    {"an answer of blanks", NOTHING, {}, "    \r", "Bad file name or number", 1, false},
    {"empty quoted answer", NOTHING, {}, "\"\"\r", "Bad file name or number", 1, false},
    {"no such file", dumpOf("OTHER.DMP", 4000), {"NOPE.DMP"}, "", "File not found", 1, false},
    {"no such directory", NOTHING, {"NODIR\\X.DMP"}, "", "Path not found", 1, false},
    {"a wildcard", dumpOf("A.DMP", 4000), {"*.DMP"}, "", "Bad file name", 1, false},
    {"a question mark", dumpOf("AB.DMP", 4000), {"A?.DMP"}, "", "Bad file name", 1, false},
    {"the keyboard device", NOTHING, {"KYBD:"}, "", "Device unavailable", 1, false},
    {"device typed lower", NOTHING, {}, "com1:\r", "Device unavailable", 1, false},
    {"device, more after", NOTHING, {"LPT3:REPORT"}, "", "Device unavailable", 1, false},
    {"a drive letter",
     [](const fs::path& root) {
         // The dump does exist at this path without the C:, so the expected error shows that the
         // drive letter is not simply dropped.
         fs::create_directory(root / "OLD.V1");
         dumpOf("OLD.V1/DUMP", 4000)(root);
     },
     {"C:\\OLD.V1\\DUMP"},
     "",
     "File not found",
     1,
     false},
    {"a directory",
     [](const fs::path& root) { fs::create_directory(root / "DIR.DMP"); },
     {"DIR.DMP"},
     "",
     "Path/File access error",
     1,
     false},
    {"a FIFO",
     [](const fs::path& root) { ::mkfifo((root / "PIPE.DMP").c_str(), 0600); },
     {"PIPE.DMP"},
     "",
     "Path/File access error",
     1,
     false},
    {"an empty file",
     dumpOf("EMPTY.DMP", 0),
     {"EMPTY.DMP"},
     "",
     "Input past end of file",
     1,
     false},
    {"one byte short",
     dumpOf("SHORT.DMP", 3999),
     {"SHORT.DMP"},
     "",
     "Input past end of file",
     1,
     false},
    {"24 whole rows",
     dumpOf("ROWS.DMP", 3840),
     {"ROWS.DMP"},
     "",
     "Input past end of file",
     1,
     false},
    {"image is the dump", dumpOf("X.SCR", 4000), {"X.SCR"}, "", "File already open", 1, true},
    {"respelt dump name", dumpOf("x.scr", 4000), {}, "x.scr\r", "File already open", 1, true},
    {"image is directory",
     [](const fs::path& root) {
         // The dump itself is good, which takes the run through the painting to the point where
         // D.SCR cannot be opened.
         dumpOf("D.DMP", 4000)(root);
         fs::create_directory(root / "D.SCR");
     },
     {"D.DMP"},
     "",
     "Path/File access error",
     1,
     true},
    {"ends before Enter",
     dumpOf("DUMP.DMP", 4000),
     {},
     "DUMP.DMP",
     "Input past end of file",
     1,
     false},
    {"Ctrl-C while typing", dumpOf("DUMP.DMP", 4000), {}, "DU\x03", "*Break*", 130, false},
};

class ConverterFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConverterFailures, StopsCleanly) {
    const FailureCase& c = GetParam();
    ScratchDirectory scratch;
    c.setUp(scratch.path);
    // Taken after the setup, so that the comparison at the end sees only what the converter did.
    const auto before = directoryContents(scratch.path);

    const RunResult run = runTrellamo(scratch.path, c.arguments, c.typed);

    // Nothing below means much for a run that was stopped from outside, so the test ends here.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    // Ctrl-C leaves just the message and a line end, not the report that other failures give, so
    // the text is compared whole.
    if (c.exitStatus == 130) {
        EXPECT_EQ(run.err, c.message + "\n");
    } else {
        EXPECT_TRUE(isReport(run.err, c.message, "TRELLAMO"));
    }
    // Every file, the dump included, is as it was; no image appears.
    EXPECT_EQ(directoryContents(scratch.path), before);
    // A failure before the painting must leave the output empty; one after it leaves 2000
    // characters and the line end, 2001 bytes.
    if (!c.arguments.empty()) {
        // With the name on the command line the output holds only the painted characters,
        // and the line end that starts the report on a line of its own.
        EXPECT_EQ(run.out.size(), c.painted ? PAINTED_CELLS + 1 : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConverterFailures, ::testing::ValuesIn(FAILURE_CASES),
                         testsupport::NameFromTitle());

}  // namespace
