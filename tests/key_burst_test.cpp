// kovrix on a terminal given a burst of keys at once (a paste, a held key) ends on the very
// screen it shows when the same keys come one at a time, though it draws less on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/terminal_session.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TerminalSession;

const std::string RIGHT = "\x1b[C";
const std::string LEFT = "\x1b[D";
const std::string DOWN = "\x1b[B";
const std::string ALT_F =
    "\x1b"
    "f";

// Every cell as shown (glyph and colours) and the cursor, one line a row.
std::string shownScreen(const TerminalSession& session) {
    std::string shown;
    for (int row = 1; row <= session.rows; ++row) {
        shown += testsupport::shownRow(session, row) + " |";
        for (int col = 1; col <= session.cols; ++col) {
            const testsupport::ShownCell cell = testsupport::shownCell(session, row, col);
            shown += " " + std::to_string(cell.foreground) + "/" + std::to_string(cell.background) +
                     (cell.blink ? "b" : "");
        }
        shown += "\n";
    }
    const testsupport::ShownCursor cursor = testsupport::shownCursor(session);
    return shown + "cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.col);
}

// The cursor wanders down and right, then a field is stretched back and forth.
std::vector<std::string> keys() {
    std::vector<std::string> all;
    for (int i = 0; i < 10; ++i) all.insert(all.end(), {RIGHT, RIGHT, LEFT, DOWN});
    all.push_back(ALT_F);
    for (int i = 0; i < 20; ++i) all.insert(all.end(), {RIGHT, RIGHT, LEFT});
    return all;
}

bool showsText(const TerminalSession& session, const std::string& text) {
    for (int row = 1; row <= session.rows; ++row) {
        if (testsupport::shownRow(session, row).find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(KeyBurst, FinalScreenSameAsKeysOneByOne) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "no libvterm";
    testsupport::ScratchDirectory scratch;
    std::string screen = testsupport::filledScreen('.', 0x17);
    testsupport::putText(screen, 3, 5, "A FORM WITH SOME TEXT", 0x1E);
    testsupport::writeFileBytes(scratch.path / "BURST.SCR", testsupport::imageFile(screen));
    const auto start = [&](TerminalSession& session) {
        testsupport::startSession(session, {KOVRIX_PATH, {"BURST"}, scratch.path});
        ASSERT_TRUE(testsupport::waitForText(session, 3, 5, "A FORM WITH SOME TEXT"));
    };
    // Every key has been taken once the field's prompt is up and the output has stopped.
    const auto settled = [](TerminalSession& session) {
        ASSERT_TRUE(testsupport::waitUntil(
            session, [&] { return showsText(session, "Use Left, Right to highlight"); }));
        testsupport::pumpOutput(session, 500ms);
    };

    TerminalSession oneByOne;
    start(oneByOne);
    for (const std::string& key : keys()) {
        testsupport::typeKeys(oneByOne, key);
        testsupport::pumpOutput(oneByOne, 2ms);
    }
    settled(oneByOne);

    TerminalSession burst;
    start(burst);
    std::string all;
    for (const std::string& key : keys()) all += key;
    testsupport::typeBurst(burst, all);
    settled(burst);

    EXPECT_EQ(shownScreen(burst), shownScreen(oneByOne));
}

}  // namespace
