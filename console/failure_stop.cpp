#include "console/failure_stop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "console/platform.h"
#include "console/text_screen.h"

namespace console {

namespace {

std::string theModuleName = "        ";
std::vector<int> openFiles;
FailureObserver failureObserver = nullptr;
EndHook endHook = nullptr;
int endingStatus = -1;  // the exit status of the ending under way, -1 before it

// The pause between the key prompt and emptying the keyboard buffer, so that a key
// pressed just as the failure came is not taken as the answer.
constexpr auto KEY_PROMPT_PAUSE = std::chrono::milliseconds(300);

struct FailureText {
    int number;
    std::string_view message;
};

constexpr FailureText FAILURE_TEXTS[] = {
    {ILLEGAL_FUNCTION_CALL, "Illegal function call"},
    {OUT_OF_MEMORY, "Out of memory"},
    {OUT_OF_STRING_SPACE, "Out of string space"},
    {DEVICE_FAULT, "Device fault"},
    {BAD_FILE_NAME_OR_NUMBER, "Bad file name or number"},
    {FILE_NOT_FOUND, "File not found"},
    {BAD_FILE_MODE, "Bad file mode"},
    {FILE_ALREADY_OPEN, "File already open"},
    {DEVICE_IO_ERROR, "Device I/O error"},
    {DISK_FULL, "Disk full"},
    {INPUT_PAST_END, "Input past end of file"},
    {BAD_FILE_NAME, "Bad file name"},
    {TOO_MANY_FILES, "Too many files"},
    {DEVICE_UNAVAILABLE, "Device unavailable"},
    {PERMISSION_DENIED, "Permission denied"},
    {DISK_NOT_READY, "Disk not ready"},
    {DISK_MEDIA_ERROR, "Disk-media error"},
    {PATH_FILE_ACCESS_ERROR, "Path/File access error"},
    {PATH_NOT_FOUND, "Path not found"},
};

// CRC-16/CCITT-FALSE of the bytes.
unsigned crc16(std::string_view bytes) {
    unsigned crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
            crc &= 0xFFFF;
        }
    }
    return crc;
}

std::string_view fileNameOnly(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void closeOpenFiles() {
    for (const int fd : openFiles) ::close(fd);
    openFiles.clear();
}

// Rows 2 to 25 of the page move up one row; row 25 becomes blank in the given attribute.
void scrollWholePage(int page, std::uint8_t fill) {
    std::uint8_t* top = &console().memory[static_cast<std::size_t>(cellOffset(page, 1, 1))];
    std::memmove(top, top + ROW_BYTES, static_cast<std::size_t>(ROW_BYTES * (SCREEN_ROWS - 1)));
    std::uint8_t* bottom = top + ROW_BYTES * (SCREEN_ROWS - 1);
    for (int col = 0; col < SCREEN_COLS; ++col) {
        bottom[2 * col] = ' ';
        bottom[2 * col + 1] = fill;
    }
}

// Carriage return and line feed of the console output; the new bottom row takes the
// attribute of the cell the cursor was on, as the display's own teletype output does.
void consoleLineEnd(int page, CursorPosition& cursor) {
    const int col = std::min(cursor.col, SCREEN_COLS);
    const std::uint8_t fill = console().memory[cellOffset(page, cursor.row, col) + 1];
    cursor.col = 1;
    if (cursor.row < SCREEN_ROWS) {
        ++cursor.row;
    } else {
        scrollWholePage(page, fill);
    }
}

void waitForKeyOnConsole() {
    writeConsoleOutput("\nHit any key to return to system");
    refreshDisplay();
    std::this_thread::sleep_for(KEY_PROMPT_PAUSE);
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
    std::fflush(stdout);
    refreshDisplay();
    restoreTerminal();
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
    closeOpenFiles();
    stopTone();
    if (status != EXIT_NORMAL && inputIsTerminal() && outputIsTerminal()) waitForKeyOnConsole();
    putBackAndExit(status);
}

void writeToStandardError(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (count <= 0) return;
        done += static_cast<std::size_t>(count);
    }
}

}  // namespace

std::string_view failureMessage(int number) {
    for (const FailureText& text : FAILURE_TEXTS) {
        if (text.number == number) return text.message;
    }
    return "Unprintable error";
}

FailureAddress addressOf(const std::source_location& where) {
    return {crc16(fileNameOnly(where.file_name())), where.line() & 0xFFFFu};
}

std::string reportLine(int number, const std::source_location& where) {
    const FailureAddress address = addressOf(where);
    char place[10];
    std::snprintf(place, sizeof place, "%04X:%04X", address.segment, address.offset);
    std::string line(failureMessage(number));
    line += " in module ";
    line += theModuleName;
    line += " at address ";
    line += place;
    return line;
}

void setModuleName(std::string_view name) {
    theModuleName = std::string(name.substr(0, 8));
    theModuleName.resize(8, ' ');
}

std::string_view moduleName() {
    return theModuleName;
}

void holdOpenFile(int fd) {
    openFiles.push_back(fd);
}

bool isHeldOpen(const std::string& path) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return false;
    for (const int fd : openFiles) {
        struct stat held {};
        if (::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return true;
        }
    }
    return false;
}

void writeConsoleOutput(std::string_view text) {
    ConsoleState& state = console();
    const int page = state.visiblePage;
    CursorPosition& cursor = state.cursors[static_cast<std::size_t>(page)];
    for (const char c : text) {
        if (c == '\n') {
            consoleLineEnd(page, cursor);
            continue;
        }
        if (cursor.col > SCREEN_COLS) consoleLineEnd(page, cursor);
        state.memory[cellOffset(page, cursor.row, cursor.col)] = static_cast<std::uint8_t>(c);
        ++cursor.col;
    }
}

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
    } else {
        // The report starts on a new line where the output and the diagnostics meet.
        if (console().echoToStdout && !console().echoAtLineStart) std::fputc('\n', stdout);
        std::fflush(stdout);
        writeToStandardError(line + "\n");
    }
    endWith(EXIT_FAILURE_STOP);
}

void stopWithBreak() {
    if (endingStatus >= 0) putBackAndExit(endingStatus);
    flushKeyboard();
    std::fflush(stdout);
    if (outputIsTerminal()) {
        writeConsoleOutput("*Break*");
    } else {
        writeToStandardError("*Break*\n");
    }
    endWith(EXIT_BREAK);
}

void endAfterHangup() {
    if (endingStatus >= 0) putBackAndExit(endingStatus);
    endingStatus = EXIT_HANGUP;
    closeOpenFiles();
    putBackAndExit(EXIT_HANGUP);
}

void endProgram() {
    endWith(EXIT_NORMAL);
}

}  // namespace console
