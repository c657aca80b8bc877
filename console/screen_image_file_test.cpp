/*
 * Checks saving, loading and parsing of screen images against real files in a scratch directory.
 * Tests fill display memory with a pattern or a filler byte, run one save or load, and compare
 * whole files or whole stretches of memory, so that a stray byte shows. Failures end the process,
 * so those cases run as death tests: the child process makes the failing call, and the parent
 * matches its exit status and standard error, then looks at the files left behind. What a failing
 * load stored is visible only in the child, so an observer prints it there.
 */
#include "console/screen_image_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "console/failure_stop.h"
#include "console/held_files.h"
#include "console/text_screen.h"
#include "tests/support/scratch_directory.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Filler put into memory before a load; bytes that still hold it afterwards count as not written.
constexpr std::uint8_t UNTOUCHED = 0xEE;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the next call opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Spelled out byte by byte without imageFileBytes, so a mistake there cannot hide in the expected
// value. Words are low byte first: offset 4096 gives 00 10, length 100 gives 64 00.
std::string header(std::uint8_t id, int offset, int length) {
    return {static_cast<char>(id),          0x00,
            static_cast<char>(0xB8),        static_cast<char>(offset & 0xFF),
            static_cast<char>(offset >> 8), static_cast<char>(length & 0xFF),
            static_cast<char>(length >> 8)};
}

// Distinct bytes for every cell, so that a shifted or swapped byte shows.
std::string cellPattern(int length, int seed) {
    std::string bytes;
    // i * 7 alone would repeat every 256 bytes; i / 251 breaks that. With seed 1, byte 0 is 1,
    // while byte 256 is 1792 + 1 + 1 = 1794, whose low byte is 2.
    for (int i = 0; i < length; ++i) bytes += static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
    return bytes;
}

void fillMemory(std::uint8_t value) {
    console().memory.fill(value);
}

// There is no range check: offset plus the size of bytes must stay within display memory.
void storeInMemory(int offset, const std::string& bytes) {
    std::memcpy(&console().memory[static_cast<std::size_t>(offset)], bytes.data(), bytes.size());
}

std::string memoryBytes(int offset, int length) {
    return {reinterpret_cast<const char*>(console().memory.data()) + offset,
            static_cast<std::size_t>(length)};
}

// Equal byte strings, or where they first differ (large images print badly).
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // Stops at the end of the shorter string, so when one is the beginning of the other the
    // position reported is the shorter size.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at;
}

// A set makes the order of the directory listing irrelevant, and a leftover temporary file shows
// as an extra name.
std::set<std::string> entriesOf(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename());
    }
    return names;
}

// The bytes the failing load was expected to store, checked at the moment of failure.
std::string expectedStored;
// Runs in the child process of a death test, where a failed expectation would not reach the
// parent. It therefore prints its findings to standard error, which EXPECT_EXIT matches.
// expectedStored must be set before the child makes its call.
void reportWhatWasStored(int) {
    const int stored = static_cast<int>(expectedStored.size());
    const bool same = memoryBytes(0, stored) == expectedStored;
    bool restUntouched = true;
    for (int i = stored; i < MEMORY_BYTES; ++i) restUntouched &= console().memory[i] == UNTOUCHED;
    std::fprintf(stderr, "stored %d %s, rest %s\n", stored, same ? "as in the file" : "WRONG",
                 restUntouched ? "untouched" : "CHANGED");
}

// Gives each test its own scratch directory and a reset console, since display memory and cursors
// are global and would otherwise carry over between tests.
class ScreenImageFileTest : public ::testing::Test {
protected:
    void SetUp() override { resetConsole(); }
    // Runs before scratch is destroyed, so a file system mounted inside it is detached first.
    // MNT_DETACH works even while something there is still in use.
    void TearDown() override {
        if (!mountPoint.empty()) ::umount2(mountPoint.c_str(), MNT_DETACH);
    }
    std::string at(const std::string& name) const { return (scratch.path / name).string(); }

    testsupport::ScratchDirectory scratch;
    // Empty unless a test has mounted something; TearDown relies on this.
    std::string mountPoint;
};

using ScreenImageFileDeathTest = ScreenImageFileTest;

TEST_F(ScreenImageFileTest, SavedImageIsHeaderAndCellsOfPageZero) {
    const std::string cells = cellPattern(MEMORY_BYTES, 1);
    storeInMemory(0, cells);
    saveImage(at("MENU.SCR"), 0, IMAGE_BYTES);

    const std::string file = readFile(at("MENU.SCR"));
    // An assertion that ends the test, because the lines below index into the file.
    ASSERT_EQ(file.size(), 4007u);
    // The s suffix keeps the zero bytes, at which a plain literal would end. The last two bytes
    // are the length: 0FA0h is 4000.
    EXPECT_EQ(file.substr(0, 7), "\xFD\x00\xB8\x00\x00\xA0\x0F"s);
    EXPECT_EQ(file[7], cells[0]);         // row 1, column 1: character
    EXPECT_EQ(file[8], cells[1]);         // and attribute
    EXPECT_EQ(file.back(), cells[3999]);  // row 25, column 80: attribute
    EXPECT_TRUE(sameBytes(file.substr(7), cells.substr(0, IMAGE_BYTES)));
}

// An offset and a length that both differ from zero show whether the two words are swapped, and
// the data must come from the offset as well.
TEST_F(ScreenImageFileTest, SavedHeaderCarriesOffsetAndLength) {
    storeInMemory(0, cellPattern(MEMORY_BYTES, 2));
    saveImage(at("PAGE1.SCR"), 4096, 100);
    const std::string file = readFile(at("PAGE1.SCR"));
    EXPECT_TRUE(sameBytes(file, header(0xFD, 4096, 100) + memoryBytes(4096, 100)));
}

TEST_F(ScreenImageFileTest, SaveOverLongerKeepsModeNoTemporary) {
    // Longer than the new 4007 bytes, so an overwrite that did not shorten the file would leave a
    // tail.
    writeFile(at("menu.scr"), std::string(10000, 'x'));
    // A mode that differs from the usual one for new files, so keeping it cannot happen by chance.
    ASSERT_EQ(::chmod(at("menu.scr").c_str(), 0640), 0);
    storeInMemory(0, cellPattern(IMAGE_BYTES, 3));

    saveImage(at("MENU.SCR"), 0, IMAGE_BYTES);  // replaces the entry differing in case

    EXPECT_TRUE(
        sameBytes(readFile(at("menu.scr")), header(0xFD, 0, 4000) + cellPattern(IMAGE_BYTES, 3)));
    EXPECT_EQ(fs::status(at("menu.scr")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // One name proves two things: no temporary file is left, and no second file was made under the
    // upper-case name.
    EXPECT_EQ(entriesOf(scratch.path), std::set<std::string>{"menu.scr"});
}

TEST_F(ScreenImageFileTest, SaveThroughSymlinkReplacesItsTarget) {
    fs::create_directory(at("images"));
    writeFile(at("images/real.scr"), "old");
    // The link's target is relative to the directory holding the link, not to the current
    // directory.
    fs::create_symlink("images/real.scr", at("link.scr"));
    storeInMemory(0, cellPattern(IMAGE_BYTES, 4));

    saveImage(at("LINK.SCR"), 0, IMAGE_BYTES);

    EXPECT_TRUE(fs::is_symlink(at("link.scr")));
    EXPECT_EQ(readFile(at("images/real.scr")).size(), 4007u);
    // The link must survive, and the directory of its target must hold no temporary file either.
    EXPECT_EQ(entriesOf(at("images")), std::set<std::string>{"real.scr"});
}

TEST_F(ScreenImageFileTest, LoadGivesSavedPageLeavesHiddenBytes) {
    const std::string cells = cellPattern(IMAGE_BYTES, 5);
    storeInMemory(0, cells);
    saveImage(at("ROUND.SCR"), 0, IMAGE_BYTES);
    // Wipes the saved pattern, so the comparison below can succeed only if the load brings it
    // back.
    fillMemory(UNTOUCHED);

    loadImage(at("round.scr"), 0);

    EXPECT_TRUE(sameBytes(memoryBytes(0, IMAGE_BYTES), cells));
    // Memory after the 4000 loaded bytes must still hold the filler.
    EXPECT_TRUE(sameBytes(memoryBytes(IMAGE_BYTES, MEMORY_BYTES - IMAGE_BYTES),
                          std::string(MEMORY_BYTES - IMAGE_BYTES, static_cast<char>(UNTOUCHED))));
}

TEST_F(ScreenImageFileTest, LoadIgnoresIdentByteAndHeaderOffset) {
    const std::string cells = cellPattern(IMAGE_BYTES, 6);
    // An identification byte of 0 and an offset of 1234h: a loader that used the header's offset
    // would put the cells elsewhere than at 0.
    writeFile(at("ODD.SCR"), header(0x00, 0x1234, IMAGE_BYTES) + cells);
    fillMemory(UNTOUCHED);

    loadImage(at("ODD.SCR"), 0);

    EXPECT_TRUE(sameBytes(memoryBytes(0, IMAGE_BYTES), cells));
}

TEST_F(ScreenImageFileTest, ShorterImageReplacesOnlyItsLength) {
    const std::string cells = cellPattern(2000, 7);
    writeFile(at("HALF.SCR"), header(0xFD, 0, 2000) + cells + "trailing bytes are not read");
    fillMemory(UNTOUCHED);
    // A position set by hand, to show that loading leaves the cursor alone.
    console().cursors[0] = {5, 9};

    loadImage(at("HALF.SCR"), 0);

    // Rows 1 to 12 and the first 40 cells of row 13.
    EXPECT_TRUE(sameBytes(memoryBytes(0, 2000), cells));
    // Two bytes per cell make 160 per row: 12 rows take 1920 and 40 cells another 80, so byte 2000
    // is column 41 of row 13.
    EXPECT_EQ(cellOffset(0, 13, 41), 2000);
    EXPECT_EQ(console().memory[cellOffset(0, 13, 41)], UNTOUCHED);
    EXPECT_TRUE(sameBytes(memoryBytes(2000, MEMORY_BYTES - 2000),
                          std::string(MEMORY_BYTES - 2000, static_cast<char>(UNTOUCHED))));
    EXPECT_EQ(console().cursors[0].row, 5);
    EXPECT_EQ(console().cursors[0].col, 9);
}

TEST_F(ScreenImageFileTest, LoadAtAnOffsetUpToTheEndOfMemory) {
    const std::string cells = cellPattern(96, 8);
    writeFile(at("TAIL.SCR"), header(0xFD, 0, 96) + cells);
    fillMemory(UNTOUCHED);
    // The room is exactly 96 bytes, the largest length that the parser accepts here; 97 at the
    // same offset is among the failing cases below.
    loadImage(at("TAIL.SCR"), MEMORY_BYTES - 96);
    EXPECT_EQ(memoryBytes(MEMORY_BYTES - 96, 96), cells);
}

// The header asks for 4000 bytes but 3999 follow. The parser returns those together with the
// failure, and the loader copies them before it stops, so the observer finds 3999 bytes stored and
// the rest unchanged.
TEST_F(ScreenImageFileDeathTest, OneByteShortStoresThenStops) {
    const std::string cells = cellPattern(IMAGE_BYTES, 9);
    writeFile(at("SHORT.SCR"), header(0xFD, 0, IMAGE_BYTES) + cells.substr(0, 3999));
    expectedStored = cells.substr(0, 3999);
    EXPECT_EXIT(
        {
            fillMemory(UNTOUCHED);
            setFailureObserver(reportWhatWasStored);
            loadImage(at("SHORT.SCR"), 0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
        "stored 3999 as in the file, rest untouched\nBad file mode in module");
}

TEST_F(ScreenImageFileDeathTest, HeadersThatDoNotFitStoreNothing) {
    struct Case {
        std::string file;
        int offset;
    };
    // The 97-byte image exceeds its room by one. The length FFFFh must be read as 65535: taken as
    // a signed word it would be -1 and pass the comparison with the room.
    const Case cases[] = {
        {header(0xFD, 0, 4000).substr(0, 6), 0},                         // header cut short
        {"", 0},                                                         // empty file
        {header(0xFD, 0, 4000) + cellPattern(4000, 1), 3 * 4096 + 100},  // past the last page
        {header(0xFD, 0, 97) + cellPattern(97, 1), MEMORY_BYTES - 96},
        {header(0xFD, 0, 0xFFFF) + cellPattern(4000, 1), 0},
    };
    // With nothing expected, the observer checks the whole of memory for the filler.
    expectedStored.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        writeFile(at("BAD.SCR"), c.file);
        EXPECT_EXIT(
            {
                fillMemory(UNTOUCHED);
                setFailureObserver(reportWhatWasStored);
                loadImage(at("BAD.SCR"), c.offset);
            },
            ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
            "stored 0 as in the file, rest untouched\nBad file mode in module");
    }
}

// The ^ in each pattern requires the message to come first on standard error. Four causes are told
// apart: no such file, no such directory on the way, a directory in place of a file, and an empty
// name.
TEST_F(ScreenImageFileDeathTest, LoadFailsForMissingFileOrDir) {
    fs::create_directory(at("dir.scr"));
    EXPECT_EXIT(loadImage(at("NONE.SCR"), 0), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^File not found in module");
    EXPECT_EXIT(loadImage(at("NODIR\\NONE.SCR"), 0), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^Path not found in module");
    EXPECT_EXIT(loadImage(at("DIR.SCR"), 0), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^Path/File access error in module");
    EXPECT_EXIT(loadImage("", 0), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^Bad file name or number in module");
}

// The directory stays writable, so the save has to respect the mode of the file itself. The name
// differs in case, which shows that the existing entry is the one found.
TEST_F(ScreenImageFileDeathTest, ReadOnlyTargetIsLeftUnchanged) {
    writeFile(at("KEEP.SCR"), "old image");
    ASSERT_EQ(::chmod(at("KEEP.SCR").c_str(), 0444), 0);
    EXPECT_EXIT(saveImage(at("keep.scr"), 0, IMAGE_BYTES),
                ::testing::ExitedWithCode(EXIT_FAILURE_STOP), "^Path/File access error in module");
    EXPECT_EQ(readFile(at("KEEP.SCR")), "old image");
    EXPECT_EQ(entriesOf(scratch.path), std::set<std::string>{"KEEP.SCR"});
}

// A held file has to be recognised under a name in other case and through a symbolic link. The
// hold is taken inside the child process, so the parent holds nothing when the second name is
// tried.
TEST_F(ScreenImageFileDeathTest, SaveOverHeldFileRefusedAnyName) {
    writeFile(at("x.scr"), "the dump");
    fs::create_symlink("x.scr", at("alias.scr"));
    for (const std::string name : {"X.SCR", "ALIAS.SCR"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                holdOpenFile(::open(at("x.scr").c_str(), O_RDONLY));
                saveImage(at(name), 0, IMAGE_BYTES);
            },
            ::testing::ExitedWithCode(EXIT_FAILURE_STOP), "^File already open in module");
        EXPECT_EQ(readFile(at("x.scr")), "the dump");
    }
}

TEST_F(ScreenImageFileDeathTest, SaveRefusesRangeOutsideMemory) {
    // Ten bytes remain from this offset, so a length of 11 is one too many.
    EXPECT_EXIT(saveImage(at("A.SCR"), MEMORY_BYTES - 10, 11),
                ::testing::ExitedWithCode(EXIT_FAILURE_STOP), "^Illegal function call in module");
    EXPECT_EXIT(saveImage(at("A.SCR"), -1, 10), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^Illegal function call in module");
    // The range is checked before any file is made.
    EXPECT_FALSE(fs::exists(at("A.SCR")));
}

TEST_F(ScreenImageFileDeathTest, FullDiskLeavesOldImageIntact) {
    mountPoint = at("small");
    fs::create_directory(mountPoint);
    // Mounting needs privileges that the test run may lack. On failure mountPoint is cleared, so
    // that TearDown does not try to unmount it, and the test is skipped.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0) {
        const int error = errno;
        mountPoint.clear();
        GTEST_SKIP() << "cannot mount a 16 KiB tmpfs here (" << std::strerror(error)
                     << "); the full-disk case is not tested";
    }
    const std::string image = mountPoint + "/FULL.SCR";
    storeInMemory(0, cellPattern(IMAGE_BYTES, 10));
    // Runs in the parent while there is still space, to provide the old image that the failing
    // save must not damage.
    saveImage(image, 0, IMAGE_BYTES);
    const std::string old = readFile(image);

    // Take the rest of the space.
    const int filler = ::open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::string block(1024, 'f');
    // Writes until the file system takes no more.
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ::close(filler);

    // Another seed than the old image's, so even a partly replaced file would differ from it.
    storeInMemory(0, cellPattern(IMAGE_BYTES, 11));
    EXPECT_EXIT(saveImage(image, 0, IMAGE_BYTES), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^Disk full in module");
    EXPECT_TRUE(sameBytes(readFile(image), old));
    // The failed save must also have removed any temporary file.
    EXPECT_EQ(entriesOf(mountPoint), (std::set<std::string>{"FULL.SCR", "filler"}));
}

// The one parser of .SCR bytes, as the loader and scrkit use it.
TEST(ParseImage, HeaderLengthAndRoomDecideTheData) {
    // Five bytes: identification, segment and offset. The length word is missing, and each case
    // adds its own.
    const std::string header = "\xFD\x00\xB8\x00\x00"s;
    const std::string three = header + "\x03"s + '\0';  // a length word of 3
    struct Case {
        std::string bytes;
        int room;
        int failure;
        std::string data;
    };
    // In the last case length and room are both 0; since only a length over the room is refused,
    // this succeeds without data.
    const Case cases[] = {
        {header.substr(0, 4), 100, BAD_FILE_MODE, ""},  // no whole header
        {three + "abc", 100, 0, "abc"},                 // exactly its length
        {three + "abcdef", 100, 0, "abc"},              // bytes past it unused
        {three + "ab", 100, BAD_FILE_MODE, "ab"},       // short: what is there
        {three + "abc", 2, BAD_FILE_MODE, ""},          // over the room: nothing
        {header + '\0' + '\0', 0, 0, ""},               // an empty image
    };
    for (const Case& c : cases) {
        // image.data points into c.bytes, which outlives it here.
        const ImageData image = parseImage(c.bytes, c.room);
        EXPECT_EQ(image.failure, c.failure) << c.bytes.size() << " bytes, room " << c.room;
        EXPECT_EQ(std::string(image.data), c.data) << c.bytes.size() << " bytes, room " << c.room;
    }
}

}  // namespace
}  // namespace console
