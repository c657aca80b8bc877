#include "kit/drawings/text_drawing.h"

#include <algorithm>

#include "console/utf8.h"
#include "kit/drawings/control_sequence.h"
#include "kit/drawings/drawing_canvas.h"
#include "kit/records/utf8_to_cp437.h"

namespace kit {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr int TAB_STOP = 8;
constexpr char ESCAPE = '\x1b';

// The reading of one text: where it stands and what it has drawn.
struct TextReader {
    std::string_view fileName;
    const DrawingOptions& options;
    Canvas canvas;
    Pen pen;
    int line = 1;
    int character = 0;  // of the line, counted from 1 as the messages count it
    int column = 0;     // the screen column of the last cell drawn or passed
    std::optional<DrawingError> error{};

    void refuse(const std::string& message) {
        error = DrawingError{line, character,
                             std::string(fileName) + ":" + std::to_string(line) + ":" +
                                 std::to_string(character) + ": " + message};
    }

    void endLine() {
        canvas.rows = std::max(canvas.rows, line);
        ++line;
        character = 0;
        column = 0;
    }

    void draw(std::uint8_t byte) {
        ++column;
        if (column > console::SCREEN_COLS) {
            if (!options.crop) {
                refuse("past column 80; a screen has 80 columns (--crop keeps columns 1 to 80)");
            }
            return;
        }
        drawCell(canvas, line, column, byte, drawnColours(pen, false), pen.blink);
    }

    // Reads the escape sequence at the start of rest; returns the bytes it takes.
    std::size_t escape(std::string_view rest) {
        const ControlSequence sequence = controlSequenceAt(rest);
        if (sequence.final == 0 && rest.substr(0, 2) == "\x1b[") {
            refuse("escape sequence " + shownSequence(sequence) + " is not complete");
        } else if (!isSgr(sequence)) {
            refuse("escape sequence " + shownSequence(sequence) +
                   " is not supported (only SGR colours, ESC[...m)");
        } else if (const auto skipped = applySgr(sequence.parameters, options.colours, pen)) {
            refuse(shownSequence(sequence) + ": SGR parameter " + *skipped + " is not supported");
        }
        return sequence.text.size();
    }

    // Reads the character at the start of rest; returns the bytes it takes.
    std::size_t next(std::string_view rest) {
        ++character;
        const console::Utf8Decoded decoded = console::decodeUtf8(rest);
        if (decoded.status != console::Utf8Status::Character) {
            refuse(invalidUtf8Message(rest));
            return 1;
        }
        const char32_t c = decoded.codePoint;
        if (c == '\n') {
            endLine();
        } else if (c == '\r' && rest.size() > 1 && rest[1] == '\n') {
            endLine();
            return 2;
        } else if (c == '\r') {
            refuse("CR without LF; lines end with LF or CR LF");
        } else if (c == '\t') {
            column = std::min(column / TAB_STOP * TAB_STOP + TAB_STOP, console::SCREEN_COLS + 1);
        } else if (c == static_cast<char32_t>(ESCAPE)) {
            const std::size_t length = escape(rest);
            character += static_cast<int>(length) - 1;
            return length;
        } else if (const auto byte = cp437ByteFor(c)) {
            draw(*byte);
        } else {
            refuse(noCp437FormMessage(c));
        }
        return decoded.length;
    }
};

}  // namespace

DrawingRead readTextDrawing(std::string_view text, std::string_view fileName,
                            const DrawingOptions& options) {
    TextReader reader{.fileName = fileName,
                      .options = options,
                      .canvas = blankCanvas(options.colours),
                      .pen = Pen{options.colours}};
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    std::size_t at = 0;
    while (at < text.size() && !reader.error) at += reader.next(text.substr(at));
    if (reader.error) {
        DrawingRead refused;
        refused.error = reader.error;
        return refused;
    }
    if (reader.character > 0) reader.endLine();  // a last line without its LF
    return finishDrawing(reader.canvas, fileName, options, {});
}

}  // namespace kit
