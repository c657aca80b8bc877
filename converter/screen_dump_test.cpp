/*
 * Checks the reading and the painting of dump rows apart from each other, one through a real file,
 * the other through the console's memory.
 */
#include "converter/screen_dump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/text_screen.h"
#include "tests/support/scratch_directory.h"

namespace converter {
namespace {

using console::cellOffset;
using console::console;

TEST(ReadDumpRow, SplitsBlocksAndNeverReadsPastTheScreen) {
    const testsupport::ScratchDirectory scratch;
    const int fd = ::open((scratch.path / "SCREEN.DMP").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    std::string bytes;
    // These are 1000 bytes more than 25 blocks of 160, so a read past the screen would show in the
    // file offset.
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), 5000);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    converterState().dumpFd = fd;

    std::string chars;
    std::string attrs;
    for (int row = 1; row <= DUMP_ROWS; ++row) {
        readDumpRow(chars, attrs);
        ASSERT_EQ(chars.size(), 80u);
        ASSERT_EQ(attrs.size(), 80u);
        const std::size_t block = static_cast<std::size_t>(160 * (row - 1));
        // Character 80 is at byte 2 * 79 = 158 of its block; the first attribute is at byte 1.
        EXPECT_EQ(chars[79], bytes[block + 158]);
        EXPECT_EQ(attrs[0], bytes[block + 1]);
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 4000);

    ::close(fd);
    // The converter state outlives this test, so it must not keep a closed descriptor.
    converterState().dumpFd = -1;
}

TEST(PaintRow, PaintsRow25WithFunctionKeyLineOnScrollsNothing) {
    console::resetConsole();
    console::setColors(7, 0);
    console::clear();
    console::locate(24, 1);
    console::write("row 24 stays");
    console::console().functionKeyLine = true;  // as after Ctrl-T in the name prompt

    // 0x8F splits into background 8 and foreground 15 and is stored as 0x0F; 0xF0 splits into 15
    // and 0 and is stored as 0x70.
    std::string attrs(80, '\x8F');
    attrs[79] = '\xF0';
    paintRow(std::string(80, 'A'), attrs, 25);

    for (int col = 1; col <= 79; ++col) {
        EXPECT_EQ(console().memory[cellOffset(0, 25, col)], 'A');
        EXPECT_EQ(console().memory[cellOffset(0, 25, col) + 1], 0x0F);
    }
    EXPECT_EQ(console().memory[cellOffset(0, 25, 80) + 1], 0x70);
    // A scroll after column 80 would have moved this row up.
    EXPECT_EQ(console().memory[cellOffset(0, 24, 1)], 'r');
}

}  // namespace
}  // namespace converter
