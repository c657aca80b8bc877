#include "console/line_input.h"

#include <utility>

#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/standard_output.h"
#include "console/text_screen.h"

namespace console {

namespace {

// The prompt goes byte by byte, so no fit test moves it to the next row; each one-byte
// write still wraps after column 80 and scrolls as the write rules say.
void writePrompt(std::string_view prompt) {
    for (std::size_t i = 0; i < prompt.size(); ++i) write(prompt.substr(i, 1));
}

// The next key, waiting for it without using the processor. Redirected input that has run
// out stops the program with "Input past end of file".
KeyPress nextKey(const std::source_location& where) {
    if (std::optional<KeyPress> key = waitForKey()) return *key;
    hideEditorCursor();
    stopWithFailure(INPUT_PAST_END, where);
}

std::string editLine(const std::source_location& where) {
    LineEditor editor;
    startEditing(editor);
    for (;;) {
        showEditorCursor(editor);
        switch (applyKey(editor, nextKey(where))) {
            case KeyOutcome::EDITING:
                break;
            case KeyOutcome::ENTER:
                hideEditorCursor();
                placeCursor(editor, editor.position);
                return std::move(editor.text);
            case KeyOutcome::BREAK:
                hideEditorCursor();
                placeCursor(editor, static_cast<int>(editor.text.size()));
                stopWithBreak();
        }
    }
}

// The line end after Enter; piped output gets the typed line, which it has not seen.
void endTypedLine(std::string_view line) {
    if (console().echoToStdout) {
        writeStandardOutput(line);
        writeStandardOutput("\n");
        console().echoAtLineStart = true;
    }
    lineEnd();
}

bool isSeparator(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n';
}

}  // namespace

std::string readLine(std::string_view prompt, bool lineEndAfter, std::source_location where) {
    writePrompt(prompt);
    std::string line = editLine(where);
    if (lineEndAfter) endTypedLine(line);
    return line;
}

std::string readItem(std::string_view prompt, std::source_location where) {
    for (;;) {
        writePrompt(prompt);
        const std::string line = editLine(where);
        endTypedLine(line);
        std::string item;
        if (parseItem(line, item)) return item;
        writeLine("");
        writeLine("Redo from start");
    }
}

bool parseItem(std::string_view line, std::string& item) {
    std::size_t at = 0;
    const auto skipSeparators = [&] {
        while (at < line.size() && isSeparator(line[at])) ++at;
    };
    skipSeparators();
    if (at < line.size() && line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        item.assign(line.substr(at + 1, end - at - 1));
        at = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        const std::size_t comma = line.find(',', at);
        const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        std::string_view text = line.substr(at, end - at);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        item.assign(text);
        at = end;
    }
    skipSeparators();
    return at == line.size();
}

}  // namespace console
