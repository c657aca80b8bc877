// The toolkit from dump to screen: trellamo converts a dump, kovrix opens the image it wrote,
// and the terminal shows every cell of the dump in its colours, none of them blinking.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/terminal_session.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ScratchDirectory;

// The character runs from 0 to 255 and repeats from cell 256. The attribute steps by 37, which is
// odd, so 256 cells in a row also take all 256 values: cell 0 has 11, cell 1 has 48, cell 7 wraps
// from 270 to 14. A given character therefore always meets the same attribute.
std::string everyByteDump() {
    std::string dump;
    for (int cell = 0; cell < 2000; ++cell) {
        dump += static_cast<char>(cell & 0xFF);
        dump += static_cast<char>((cell * 37 + 11) & 0xFF);
    }
    return dump;
}

// A failed ASSERT in here leaves only this function, not the test, so the callers do nothing after
// the call.
void convertAndOpen(const std::string& dump) {
    ScratchDirectory scratch;
    testsupport::writeFileBytes(scratch.path / "SHOWN.DMP", dump);
    const testsupport::RunResult converted =
        testsupport::runProgram({TRELLAMO_PATH, {"SHOWN.DMP"}, "", scratch.path, 10s});
    ASSERT_EQ(converted.exitStatus, 0) << converted.err;

    testsupport::TerminalSession session;
    testsupport::startSession(session, {KOVRIX_PATH, {"shown"}, scratch.path});
    // The expected picture comes from the dump, not from the image file, so a mistake in either
    // program shows.
    const std::string screen = testsupport::paintedScreen(dump);
    EXPECT_TRUE(waitUntil(session, [&] { return screenDifference(session, screen).empty(); }))
        << screenDifference(session, screen);
    EXPECT_EQ(shownCursor(session).row, 1);
    EXPECT_EQ(shownCursor(session).col, 1);
    typeKeys(session, "\x1b");
    EXPECT_EQ(waitForExit(session), 0);
}

TEST(DumpToDesigner, TheExampleFormShowsAsItsDumpSays) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    const auto dump = testsupport::readFileBytes(BINARY_DIR "/FORM.DMP");
    // 80 by 25 cells of two bytes make 4000; dump is tested first because an empty optional has no
    // size to read.
    ASSERT_TRUE(dump && dump->size() == 4000u) << "the build makes FORM.DMP";
    convertAndOpen(*dump);
}

TEST(DumpToDesigner, EveryCharacterAndColourShowsAsItsDumpSays) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    convertAndOpen(everyByteDump());
}

}  // namespace
