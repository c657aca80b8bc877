/*
 * Checks the report line, the console output that carries it, and the program endings that leave
 * through exit. Those endings run as death tests: a child process ends, and the parent compares
 * its exit status and standard error with a pattern. For the terminal cases runOnTerminal puts the
 * child on a pseudo-terminal where a thread plays the user, and describeTheEnd, run at exit,
 * writes the final console state to standard error for that comparison. The global witness carries
 * what was noted before the stop over to describeTheEnd.
 */
#include "console/failure_stop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "console/console_output.h"
#include "console/held_files.h"
#include "console/platform.h"
#include "console/text_screen.h"
#include "tests/support/console_cells.h"
#include "tests/support/pseudo_terminal.h"

namespace console {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

using testsupport::trimmedRowText;

constexpr const char* PLACE = "[0-9A-F]{4}:[0-9A-F]{4}";

std::string hex4(unsigned value) {
    // Room for seven digits and the null; the values passed here fit in 16 bits and give four, so
    // 300 becomes "012C".
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

void fillPage(int page, std::uint8_t attribute) {
    // Each cell is two bytes, the character and then its attribute.
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int col = 1; col <= SCREEN_COLS; ++col) {
            console().memory[cellOffset(page, row, col)] = ' ';
            console().memory[cellOffset(page, row, col) + 1] = attribute;
        }
    }
}

void putText(int page, int row, int col, std::string_view text) {
    // Writes characters only and does not wrap, so the text must fit in the row; the attributes
    // stay as fillPage left them.
    for (const char c : text) console().memory[cellOffset(page, row, col++)] = c;
}

class FailureStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsole();
        // The name is padded to eight characters, which is why the expected reports have three
        // spaces after KOVRIX: two of padding and one before "at".
        setModuleName("KOVRIX");
    }
};

using FailureStopDeathTest = FailureStopTest;

TEST_F(FailureStopTest, ReportLineCarriesMessageModuleAndPlace) {
    const auto where = std::source_location::current();
    const FailureAddress address = addressOf(where);
    const std::string place = hex4(address.segment) + ":" + hex4(address.offset);
    EXPECT_EQ(address.offset, where.line());
    EXPECT_EQ(reportLine(ILLEGAL_FUNCTION_CALL, where),
              "Illegal function call in module KOVRIX   at address " + place);
    setModuleName("TRELLAMO");
    EXPECT_EQ(reportLine(DISK_FULL, where), "Disk full in module TRELLAMO at address " + place);
}

TEST_F(FailureStopTest, SamePlaceSameAddressElseOtherAddress) {
    FailureAddress seen[2];
    // Both rounds of the loop pass through one call site, so the addresses must match; the call
    // below differs only in its line.
    for (FailureAddress& address : seen) address = addressOf(std::source_location::current());
    const FailureAddress other = addressOf(std::source_location::current());
    EXPECT_EQ(seen[0].segment, seen[1].segment);
    EXPECT_EQ(seen[0].offset, seen[1].offset);
    EXPECT_EQ(other.segment, seen[0].segment);
    EXPECT_NE(other.offset, seen[0].offset);
}

// The maintainer's script finds the source line an address names, and no two source files
// of the project share the first group.
TEST_F(FailureStopTest, AddressScriptFindsTheSourceLine) {
    const FailureAddress address = addressOf(std::source_location::current());
    const std::string script = std::string("bash ") + SOURCE_DIR + "/tools/failure_address.sh ";
    const std::string command =
        script + hex4(address.segment) + ":" + hex4(address.offset) + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    // The last part repeats the source text of the line that took the address, so the two must be
    // changed together.
    EXPECT_EQ(output,
              "console/failure_stop_test.cpp:" + std::to_string(address.offset) +
                  ": const FailureAddress address = addressOf(std::source_location::current());\n");
    EXPECT_EQ(std::system((script + "--check").c_str()), 0);
}

TEST_F(FailureStopTest, ConsoleOutputKeepsVisiblePageAttributes) {
    fillPage(2, 0x4F);
    console().visiblePage = 2;  // page 0 stays active
    console().cursors[2] = {3, 5};
    // The text must go to the visible page 2 at its own cursor, columns 5 and 6, and leave the
    // active page 0 untouched.
    writeConsoleOutput("AB");
    EXPECT_EQ(trimmedRowText(2, 3), "    AB");
    EXPECT_EQ(console().memory[cellOffset(2, 3, 5) + 1], 0x4F);
    EXPECT_EQ(console().cursors[2].row, 3);
    EXPECT_EQ(console().cursors[2].col, 7);
    for (int i = 0; i < PAGE_BYTES; ++i) ASSERT_EQ(console().memory[i], 0) << i;
}

TEST_F(FailureStopTest, ConsoleOutputScrollsAllRowsPastTheLast) {
    fillPage(0, 0x17);
    putText(0, 1, 1, "first");
    putText(0, 2, 1, "second");
    putText(0, 25, 1, "last");
    console().memory[cellOffset(0, 25, 10) + 1] = 0x2A;
    console().cursors[0] = {25, 10};
    // On row 25 the line break has to scroll: row 2 moves to row 1, row 25 to row 24, and X lands
    // on the emptied bottom row.
    writeConsoleOutput("\nX");
    EXPECT_EQ(trimmedRowText(0, 1), "second");
    EXPECT_EQ(trimmedRowText(0, 24), "last");
    EXPECT_EQ(trimmedRowText(0, 25), "X");
    // The new bottom row takes the attribute of the cell the cursor was on.
    EXPECT_EQ(console().memory[cellOffset(0, 25, 1) + 1], 0x2A);
    EXPECT_EQ(console().memory[cellOffset(0, 25, 80) + 1], 0x2A);
    EXPECT_EQ(console().cursors[0].row, 25);
    EXPECT_EQ(console().cursors[0].col, 2);
}

TEST_F(FailureStopTest, ConsoleOutputWrapsAfterColumnEighty) {
    console().cursors[0] = {4, 79};
    writeConsoleOutput("abc");
    EXPECT_EQ(console().memory[cellOffset(0, 4, 79)], 'a');
    EXPECT_EQ(console().memory[cellOffset(0, 4, 80)], 'b');
    EXPECT_EQ(console().memory[cellOffset(0, 5, 1)], 'c');
    // Column 81 means the row is full but the wrap has not happened yet. The line break must use
    // it up and lead to row 7, not row 8.
    console().cursors[0] = {6, 81};  // a wrap pending from the write rules
    writeConsoleOutput("\nd");
    EXPECT_EQ(console().memory[cellOffset(0, 7, 1)], 'd');
}

TEST_F(FailureStopDeathTest, ConsoleRefusalReportsCallersPlace) {
    // The report names the line where locate is called, so this statement must stay directly above
    // the one that calls it.
    const std::string line = hex4(__LINE__ + 1);
    EXPECT_EXIT(locate(0, 1), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^Illegal function call in module KOVRIX   at address [0-9A-F]{4}:" + line + "\n$");
}

TEST_F(FailureStopDeathTest, ConverterReportShowsFullModuleName) {
    setModuleName("TRELLAMO");
    EXPECT_EXIT(
        setColors(7, 16), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
        std::string("^Illegal function call in module TRELLAMO at address ") + PLACE + "\n$");
}

TEST_F(FailureStopDeathTest, ExitStatusTellsEndFailureAndBreak) {
    EXPECT_EXIT(endProgram(), ::testing::ExitedWithCode(EXIT_NORMAL), "^$");
    EXPECT_EXIT(stopWithFailure(FILE_NOT_FOUND), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                "^File not found in module KOVRIX   at address ");
    EXPECT_EXIT(stopWithBreak(), ::testing::ExitedWithCode(EXIT_BREAK), "^\\*Break\\*\n$");
    // The checks above would pass with whatever values the constants had; the literals pin down
    // the statuses a calling shell sees.
    EXPECT_EQ(EXIT_FAILURE_STOP, 1);
    EXPECT_EQ(EXIT_BREAK, 130);
}

void observeFailure(int number) {
    std::fprintf(stderr, "observed %d\n", number);
}

TEST_F(FailureStopDeathTest, ObserverSeesTheFailureFirst) {
    // The observer is set inside the child, so it does not stay behind for other tests.
    EXPECT_EXIT(
        {
            setFailureObserver(observeFailure);
            stopWithFailure(DISK_FULL);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE_STOP), "^observed 61\nDisk full in module");
}

// --- On a terminal: the child of each death test runs on a pseudo-terminal. ---

// What the ending left behind, written to standard error when the process exits.
struct EndingWitness {
    int reportPage = 0;
    // -1 means no file is held, and the report then has no line about it.
    int heldFd = -1;
    steady_clock::time_point failedAt;
    // With zero the check of the wait passes at once, so "waited for the key" proves something
    // only when a delay is set.
    milliseconds keyDelay{0};
};
EndingWitness witness;

// Runs inside exit, after the ending has put the console back, so the page numbers and cursor
// shape are the final ones. The patterns depend on the order of the lines written here.
void describeTheEnd() {
    const ConsoleState& state = console();
    std::string text;
    bool attributesKept = true;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const std::string line = trimmedRowText(witness.reportPage, row);
        if (!line.empty()) text += "row " + std::to_string(row) + ": " + line + "\n";
        for (int col = 1; col <= SCREEN_COLS; ++col) {
            // The terminal tests fill their page with 0x4F, so a single cell changed by the report
            // or by scrolling shows up here.
            attributesKept &= state.memory[cellOffset(witness.reportPage, row, col) + 1] == 0x4F;
        }
    }
    text += attributesKept ? "attributes kept\n" : "attributes CHANGED\n";
    text += "pages " + std::to_string(state.activePage) + "/" + std::to_string(state.visiblePage) +
            " shape " + std::to_string(state.startLine) + "-" + std::to_string(state.stopLine) +
            (state.cursorVisible ? " shown\n" : " hidden\n");
    if (witness.heldFd >= 0) {
        // F_GETFD fails on a closed descriptor, which shows that the ending closed the file.
        text += ::fcntl(witness.heldFd, F_GETFD) == -1 ? "held file closed\n" : "held file open\n";
    }
    const auto waited = steady_clock::now() - witness.failedAt;
    text += waited >= witness.keyDelay ? "waited for the key\n" : "did NOT wait\n";
    ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

enum class KeyFeed { KeyAfterDelay, HangUpAfterDelay, Nothing };

// Makes a pseudo-terminal standard input (and output unless outputToNull), starts the
// console on it, and keeps reading what the program draws. After keyDelay the terminal
// "types" a key, or hangs up. A key typed before the stop must not count.
void runOnTerminal(KeyFeed feed, bool outputToNull, std::string_view moduleName) {
    testsupport::PseudoTerminal pair;
    // A status no test expects makes a failed set-up show as a wrong exit code.
    if (!testsupport::openPseudoTerminal(pair, true)) std::_Exit(90);
    const int master = pair.master;
    ::dup2(pair.terminal, STDIN_FILENO);
    ::dup2(outputToNull ? ::open("/dev/null", O_WRONLY) : pair.terminal, STDOUT_FILENO);

    static char program[] = "console_tests";
    static char* argv[] = {program, nullptr};
    startConsole(1, argv, moduleName);

    // A key typed just before the failure; the stop must drop it.
    if (::write(master, "k", 1) != 1) std::_Exit(92);
    // Waits up to 2 seconds for the key to reach the terminal side, so that it is there before the
    // stop begins.
    pollfd typed{STDIN_FILENO, POLLIN, 0};
    ::poll(&typed, 1, 2000);

    // The delay must exceed the 300 ms pause after the key prompt, or the fed key would be flushed
    // too and the wait would not end. If the early "k" were accepted instead, the program would
    // end before 500 ms and report that it did not wait.
    witness.keyDelay = feed == KeyFeed::Nothing ? milliseconds(0) : milliseconds(500);
    // Taken before the thread works out its due time, so a wait ended by the fed key cannot
    // measure shorter than keyDelay.
    witness.failedAt = steady_clock::now();
    // The thread outlives this function, hence the captures by value. It keeps reading because
    // undrained output could fill the terminal's buffer and block the program.
    std::thread([master, feed] {
        const auto due = steady_clock::now() + witness.keyDelay;
        bool fed = false;
        char drawn[4096];
        for (;;) {
            // The 20 ms limit lets the due time be checked even while the program draws nothing.
            pollfd output{master, POLLIN, 0};
            if (::poll(&output, 1, 20) > 0 && ::read(master, drawn, sizeof drawn) <= 0) return;
            if (fed || feed == KeyFeed::Nothing || steady_clock::now() < due) continue;
            if (feed == KeyFeed::HangUpAfterDelay) {
                ::close(master);
                return;
            }
            fed = ::write(master, "x", 1) == 1;
        }
    }).detach();
    // Exit handlers run in reverse order, so this one runs before any registered earlier.
    std::atexit(describeTheEnd);
}

// Page 2 shown while page 0 is written, a held file, a cursor shape of its own.
[[noreturn]] void failWhilePageTwoIsShown() {
    fillPage(2, 0x4F);
    putText(2, 1, 1, "top line");
    putText(2, 23, 1, "before");
    console().cursors[2] = CursorPosition{23, 7};
    console().activePage = 0;
    console().visiblePage = 2;
    // Differs from the 7 that the ending sets, so "shape 7-7" proves the reset.
    console().startLine = 6;
    witness.reportPage = 2;
    witness.heldFd = ::open("/dev/null", O_RDONLY);
    holdOpenFile(witness.heldFd);
    runOnTerminal(KeyFeed::KeyAfterDelay, false, "KOVRIX");
    stopWithFailure(ILLEGAL_FUNCTION_CALL);
}

// The report starts from row 23 and its line breaks scroll the page twice. "before" moves from row
// 23 to 21, the report from 24 to 22 and the prompt from 25 to 24, while "top line" scrolls away.
TEST_F(FailureStopDeathTest, TerminalReportOnVisiblePageWaits) {
    EXPECT_EXIT(failWhilePageTwoIsShown(), ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
                std::string("row 21: before\n"
                            "row 22: Illegal function call in module KOVRIX   at address ") +
                    PLACE +
                    "\n"
                    "row 24: Hit any key to return to system\n"
                    "attributes kept\n"
                    "pages 0/0 shape 7-7 shown\n"
                    "held file closed\n"
                    "waited for the key\n");
}

[[noreturn]] void breakAfterTypedName() {
    fillPage(0, 0x4F);
    putText(0, 10, 1, "Please enter name of file [.SCR]:MENU");
    // The prompt and the typed name fill 37 columns, so "*Break*" must follow directly at column
    // 38.
    console().cursors[0] = CursorPosition{10, 38};
    runOnTerminal(KeyFeed::KeyAfterDelay, false, "KOVRIX");
    stopWithBreak();
}

TEST_F(FailureStopDeathTest, OnATerminalBreakFollowsTheTypedText) {
    EXPECT_EXIT(breakAfterTypedName(), ::testing::ExitedWithCode(EXIT_BREAK),
                "row 10: Please enter name of file \\[\\.SCR\\]:MENU\\*Break\\*\n"
                "row 11: Hit any key to return to system\n"
                "attributes kept\n"
                "pages 0/0 shape 7-7 shown\n"
                "waited for the key\n");
}

// The hang-up ends the input during the key wait, which starts a nested ending; the status must
// remain that of the failure, not of a normal end.
TEST_F(FailureStopDeathTest, InputEndDuringKeyWaitStillFails) {
    EXPECT_EXIT(
        {
            fillPage(0, 0x4F);
            runOnTerminal(KeyFeed::HangUpAfterDelay, false, "KOVRIX");
            stopWithFailure(DISK_FULL);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE_STOP), "Hit any key to return to system\n");
}

// The anchored pattern allows no key prompt and no row of text, since the report must bypass the
// blank screen. With no key fed, the alarm is what would expose a wait.
TEST_F(FailureStopDeathTest, RedirectedReportGoesToStderrNoWait) {
    EXPECT_EXIT(
        {
            fillPage(0, 0x4F);
            ::alarm(10);  // a wait for a key that never comes ends the child by a signal
            runOnTerminal(KeyFeed::Nothing, true, "TRELLAMO");
            stopWithFailure(DISK_FULL);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE_STOP),
        std::string("^Disk full in module TRELLAMO at address ") + PLACE +
            "\n"
            "attributes kept\n"
            "pages 0/0 shape 7-7 shown\n"
            "waited for the key\n$");
}

}  // namespace
}  // namespace console
