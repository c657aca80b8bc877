#include "console/failure_stop.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "console/console_output.h"
#include "console/held_files.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/posix_io.h"
#include "console/standard_output.h"
#include "console/text_screen.h"
#include "console/timed_wait.h"

namespace console {

namespace {

FailureObserver failureObserver = nullptr;
EndHook endHook = nullptr;
int endingStatus = -1;  // the exit status of the ending under way, -1 before it

// The pause between the key prompt and emptying the keyboard buffer, so that a key
// pressed just as the failure came is not taken as the answer.
constexpr auto KEY_PROMPT_PAUSE = std::chrono::milliseconds(300);

// The report written on the screen, for the terminal to show after the ending should the
// too-small notice stand in the screen's place.
std::string hiddenReport;

void waitForKeyOnConsole() {
    writeConsoleOutput("\nHit any key to return to system");
    refreshDisplay();
    waitFor(KEY_PROMPT_PAUSE);
    flushKeyboard();
    readChars(1);  // at the end of the input the nested normal end finishes this ending
    writeConsoleOutput("\n");
}

// Steps of the ending after the wait: the console as at program start, then the exit.
[[noreturn]] void putBackAndExit(int status) {
    stopTone();
    ConsoleState& state = console();
    state.activePage = 0;
    state.visiblePage = 0;
    state.startLine = 7;
    state.stopLine = 7;
    state.cursorVisible = true;
    state.editorCursorShown = false;
    flushStandardOutput();
    refreshDisplay();
    restoreTerminal();
    // A report the too-small notice kept out of sight is written below it.
    if (!hiddenReport.empty() && screenHidden()) writeAll(STDERR_FILENO, hiddenReport + "\n");
    hiddenReport.clear();
    if (endHook) {
        endingStatus = -1;
        endHook(status);
    }
    std::exit(status);
}

// The ending of a program. A stop met while the ending runs (the key wait reaching the end
// of the input, say) finishes the ending already under way with its status.
[[noreturn]] void endWith(int status) {
    if (endingStatus >= 0) putBackAndExit(endingStatus);
    endingStatus = status;
    closeHeldFiles();
    stopTone();
    if (status != EXIT_NORMAL && inputIsTerminal() && outputIsTerminal()) waitForKeyOnConsole();
    putBackAndExit(status);
}

}  // namespace

void setFailureObserver(FailureObserver observer) {
    failureObserver = observer;
}

void setEndHook(EndHook hook) {
    endHook = hook;
}

void stopWithFailure(int number, std::source_location where) {
    if (endingStatus >= 0) putBackAndExit(endingStatus);
    if (failureObserver) failureObserver(number);
    const std::string line = reportLine(number, where);
    if (outputIsTerminal()) {
        writeConsoleOutput("\n" + line + "\n");
        hiddenReport = line;
    } else {
        // The report starts on a new line where the output and the diagnostics meet.
        if (console().echoToStdout && !console().echoAtLineStart) writeStandardOutput("\n");
        flushStandardOutput();
        writeAll(STDERR_FILENO, line + "\n");
    }
    endWith(EXIT_FAILURE_STOP);
}

void stopWithBreak() {
    if (endingStatus >= 0) putBackAndExit(endingStatus);
    flushKeyboard();
    flushStandardOutput();
    if (outputIsTerminal()) {
        writeConsoleOutput("*Break*");
        hiddenReport = "*Break*";
    } else {
        writeAll(STDERR_FILENO, "*Break*\n");
    }
    endWith(EXIT_BREAK);
}

void endAfterHangup() {
    if (endingStatus >= 0) putBackAndExit(endingStatus);
    endingStatus = EXIT_HANGUP;
    closeHeldFiles();
    putBackAndExit(EXIT_HANGUP);
}

void endProgram() {
    // A copy of the screen that could not be written is the one failure of a finished run.
    flushStandardOutput();
    if (standardOutputFailed()) stopWithFailure(DEVICE_IO_ERROR);
    endWith(EXIT_NORMAL);
}

}  // namespace console
