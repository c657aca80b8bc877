// Random key streams through the line editor. The input's first four bytes choose the
// set-up: the row and column of the cursor, flags (bit 0 readItem rather than readLine,
// bit 1 a line end after Enter, bits 2 and 3 the active page) and the length of the prompt;
// the rest are the keys, as redirected input gives them (the byte 0 and the next byte form
// an extended key).
//
// The keys go twice through the editor. First key by key through applyKey, checking after
// each key: the text at most 255 bytes, the edit position within it, the echo rows on the
// screen, the display showing the text and blanks where a longer text stood, the cursor on
// the edit position's cell, nothing written outside the active page's 25 rows. Then through
// readLine or readItem from a pipe, which must return the same lines, leave the same
// screen and stop only at the end of the keys ("Input past end of file") or at Ctrl-C.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/line_input.h"
#include "console/text_screen.h"
#include "fuzz/fuzz_support.h"

namespace {

using console::ConsoleState;
using console::LineEditor;
using console::SCREEN_COLS;
using console::SCREEN_ROWS;

// Keys beyond what a pipe holds without a reader would block the writer.
constexpr std::size_t MAX_KEY_BYTES = 60000;

struct Setup {
    int row;
    int col;
    bool readsItems;
    bool lineEndAfter;
    int page;
    std::string prompt;
};

Setup setupOf(const std::uint8_t* data) {
    Setup setup;
    setup.row = 1 + data[0] % SCREEN_ROWS;
    setup.col = 1 + data[1] % SCREEN_COLS;
    setup.readsItems = (data[2] & 1) != 0;
    setup.lineEndAfter = (data[2] & 2) != 0;
    setup.page = (data[2] >> 2) & 3;
    const std::string_view words = "Please enter name of file [.SCR]: ";
    for (int i = 0; i < data[3] % 100; ++i) setup.prompt += words[i % words.size()];
    return setup;
}

void prepareConsole(const Setup& setup) {
    console::resetConsole();
    ConsoleState& state = console::console();
    for (std::size_t i = 0; i < state.memory.size(); ++i) {
        state.memory[i] = static_cast<std::uint8_t>(i * 13 + 5);
    }
    console::setPages(0, setup.page, setup.page);
    console::setColors(15, 1);
    console::locate(setup.row, setup.col);
}

// The prompt goes out as readLine writes it: byte by byte, so it wraps but is never moved.
void writePrompt(const std::string& prompt) {
    for (const char c : prompt) console::write(std::string_view(&c, 1));
}

std::vector<std::string> keysOf(std::string_view bytes) {
    std::vector<std::string> keys;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = bytes[at] == '\0' ? 2 : 1;
        if (at + length > bytes.size()) break;  // a lone 0 at the end is no whole key
        keys.emplace_back(bytes.substr(at, length));
        at += length;
    }
    return keys;
}

const console::CursorPosition& activeCursor() {
    return console::console().cursors[static_cast<std::size_t>(console::console().activePage)];
}

std::uint8_t charOnScreen(int row, int col) {
    const ConsoleState& state = console::console();
    return state.memory[static_cast<std::size_t>(console::cellOffset(state.activePage, row, col))];
}

// Row and column on the screen of a text offset, by the echo's own rows.
int rowOf(const LineEditor& editor, int offset) {
    return editor.rows[static_cast<std::size_t>((editor.startCol - 1 + offset) / SCREEN_COLS)];
}
int colOf(const LineEditor& editor, int offset) {
    return (editor.startCol - 1 + offset) % SCREEN_COLS + 1;
}

void checkEditor(const LineEditor& editor, int longestShown) {
    const int length = static_cast<int>(editor.text.size());
    FUZZ_CHECK(length <= console::MAX_LINE_LENGTH);
    FUZZ_CHECK(editor.position >= 0 && editor.position <= length);
    FUZZ_CHECK(editor.startCol >= 1 && editor.startCol <= SCREEN_COLS);
    FUZZ_CHECK(editor.rowCount >= 1 && editor.rowCount <= console::MAX_ECHO_ROWS);
    // The echo has a row for every cell of the text and the cell after it.
    FUZZ_CHECK((editor.startCol - 1 + length) / SCREEN_COLS < editor.rowCount);
    for (int i = 0; i < editor.rowCount; ++i) {
        const int row = editor.rows[static_cast<std::size_t>(i)];
        FUZZ_CHECK(row >= 1 && row <= SCREEN_ROWS);
        for (int j = 0; j < i; ++j) FUZZ_CHECK(editor.rows[static_cast<std::size_t>(j)] != row);
    }
    for (int i = 0; i < length; ++i) {
        FUZZ_CHECK(charOnScreen(rowOf(editor, i), colOf(editor, i)) ==
                   static_cast<std::uint8_t>(editor.text[static_cast<std::size_t>(i)]));
    }
    // Cells a longer text covered are blank now (those the echo still has rows for).
    for (int i = length; i < longestShown; ++i) {
        if ((editor.startCol - 1 + i) / SCREEN_COLS >= editor.rowCount) break;
        FUZZ_CHECK(charOnScreen(rowOf(editor, i), colOf(editor, i)) == ' ');
    }
}

void checkCursorInScreen() {
    const console::CursorPosition& cursor = activeCursor();
    FUZZ_CHECK(cursor.row >= 1 && cursor.row <= SCREEN_ROWS);
    FUZZ_CHECK(cursor.col >= 1 && cursor.col <= SCREEN_COLS);
}

// Only the 25 rows of the page that was active may change (the ending makes page 0 active).
void checkOtherPagesKept(const ConsoleState& before) {
    const auto& now = console::console().memory;
    const auto& then = before.memory;
    const auto first = static_cast<std::ptrdiff_t>(console::cellOffset(before.activePage, 1, 1));
    const auto end = first + console::IMAGE_BYTES;
    FUZZ_CHECK(std::equal(now.begin(), now.begin() + first, then.begin()));
    FUZZ_CHECK(std::equal(now.begin() + end, now.end(), then.begin() + end));
}

struct Outcome {
    std::vector<std::string> results;  // the lines (or items) returned, in order
    bool broken = false;               // Ctrl-C ended it
    std::array<std::uint8_t, console::MEMORY_BYTES> memory{};
};

// What readLine or readItem must do, key by key through the editor itself.
Outcome editKeyByKey(const Setup& setup, const std::vector<std::string>& keys) {
    Outcome outcome;
    const ConsoleState before = console::console();
    writePrompt(setup.prompt);
    LineEditor editor;
    console::startEditing(editor);
    int longestShown = 0;
    for (const std::string& key : keys) {
        console::showEditorCursor(editor);
        checkCursorInScreen();
        FUZZ_CHECK(activeCursor().row == rowOf(editor, editor.position));
        FUZZ_CHECK(activeCursor().col == colOf(editor, editor.position));

        const console::KeyOutcome result = console::applyKey(editor, key);
        longestShown = std::max(longestShown, static_cast<int>(editor.text.size()));
        checkEditor(editor, longestShown);
        checkOtherPagesKept(before);
        if (result == console::KeyOutcome::BREAK) {
            console::hideEditorCursor();
            console::placeCursor(editor, static_cast<int>(editor.text.size()));
            outcome.broken = true;
            break;
        }
        if (result != console::KeyOutcome::ENTER) continue;

        console::hideEditorCursor();
        console::placeCursor(editor, editor.position);
        if (setup.readsItems) {
            console::lineEnd();
            std::string item;
            if (console::parseItem(editor.text, item)) {
                outcome.results.push_back(item);
            } else {
                console::writeLine("");
                console::writeLine("Redo from start");
            }
        } else {
            outcome.results.push_back(editor.text);
            if (setup.lineEndAfter) console::lineEnd();
        }
        checkCursorInScreen();
        writePrompt(setup.prompt);
        console::startEditing(editor);
        longestShown = 0;
    }
    console::hideEditorCursor();
    outcome.memory = console::console().memory;
    return outcome;
}

// The same keys through readLine or readItem, from a pipe.
Outcome readFromPipe(const Setup& setup, std::string_view keyBytes) {
    int ends[2];
    FUZZ_CHECK(::pipe(ends) == 0);
    FUZZ_CHECK(::write(ends[1], keyBytes.data(), keyBytes.size()) ==
               static_cast<ssize_t>(keyBytes.size()));
    ::close(ends[1]);
    console::setKeyboardInput(ends[0]);

    Outcome outcome;
    const ConsoleState before = console::console();
    try {
        for (;;) {
            std::string result = setup.readsItems
                                     ? console::readItem(setup.prompt)
                                     : console::readLine(setup.prompt, setup.lineEndAfter);
            FUZZ_CHECK(result.size() <= static_cast<std::size_t>(console::MAX_LINE_LENGTH));
            checkCursorInScreen();
            outcome.results.push_back(std::move(result));
        }
    } catch (const fuzz::ProgramEnded& ended) {
        if (ended.status == console::EXIT_BREAK) {
            outcome.broken = true;
        } else {
            FUZZ_CHECK(ended.status == console::EXIT_FAILURE_STOP);
            FUZZ_CHECK(ended.failure == console::INPUT_PAST_END);
        }
    }
    ::close(ends[0]);
    checkOtherPagesKept(before);
    outcome.memory = console::console().memory;
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::catchEndings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size - 4 > MAX_KEY_BYTES) return 0;
    const Setup setup = setupOf(data);
    std::string_view keyBytes(reinterpret_cast<const char*>(data) + 4, size - 4);

    prepareConsole(setup);
    const Outcome expected = editKeyByKey(setup, keysOf(keyBytes));

    prepareConsole(setup);
    const Outcome actual = readFromPipe(setup, keyBytes);

    FUZZ_CHECK(actual.results == expected.results);
    FUZZ_CHECK(actual.broken == expected.broken);
    FUZZ_CHECK(actual.memory == expected.memory);
    return 0;
}
