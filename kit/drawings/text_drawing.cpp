#include "kit/drawings/text_drawing.h"

#include <algorithm>
#include <set>

#include "console/utf8.h"
#include "kit/drawings/control_sequence.h"
#include "kit/drawings/drawing_canvas.h"
#include "kit/drawings/nearest_glyph.h"
#include "kit/records/utf8_to_cp437.h"

namespace kit {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr int TAB_STOP = 8;
constexpr char ESCAPE = '\x1b';
// Past this many problems the rest are counted, not listed: a file that is no drawing at
// all would otherwise give a line for each of its bytes.
constexpr std::size_t LISTED_PROBLEMS = 50;

// The reading of one text: where it stands and what it has drawn.
struct TextReader {
    std::string_view fileName;
    const DrawingOptions& options;
    Canvas canvas;
    Pen pen;
    int line = 1;
    int column = 0;               // the screen column of the last cell drawn or passed
    bool pastLastColumn = false;  // this line has gone past column 80
    std::vector<DrawingError> errors{};
    int unlisted = 0;  // problems past LISTED_PROBLEMS
    std::vector<std::string> warnings{};
    std::set<char32_t> drawnNear{};  // the characters --nearest has said it draws near

    // "draft.txt:3:17: ": the place of a cell of this line in messages.
    std::string place(int cell) const {
        return std::string(fileName) + ":" + std::to_string(line) + ":" + std::to_string(cell) +
               ": ";
    }

    void refuseAt(int cell, const std::string& message) {
        if (errors.size() == LISTED_PROBLEMS) {
            ++unlisted;
            return;
        }
        errors.push_back(DrawingError{line, cell, place(cell) + message});
    }

    void refuse(const std::string& message) { refuseAt(column + 1, message); }

    void endLine() {
        canvas.rows = std::max(canvas.rows, line);
        ++line;
        column = 0;
        pastLastColumn = false;
    }

    void draw(std::uint8_t byte) {
        ++column;
        if (column > console::SCREEN_COLS) {
            if (!options.crop && !pastLastColumn) {
                refuseAt(column,
                         "past column 80; a screen has 80 columns (--crop keeps columns 1 to 80)");
            }
            pastLastColumn = true;
            return;
        }
        drawCell(canvas, line, column, byte, drawnColours(pen, {}), pen.blink);
    }

    // Erases from the cell after the last one drawn to the end of the row.
    void eraseToEndOfRow() {
        const PenColours colours = erasingColours(pen, {});
        for (int cell = column + 1; cell <= console::SCREEN_COLS; ++cell) {
            drawCell(canvas, line, cell, ' ', colours);
        }
    }

    // Reads the escape sequence at the start of rest; returns the bytes it takes.
    std::size_t escape(std::string_view rest) {
        const ControlSequence sequence = controlSequenceAt(rest);
        if (sequence.final == 0 && rest.substr(0, 2) == "\x1b[") {
            refuse("escape sequence " + shownSequence(sequence) + " is not complete");
        } else if (isEraseToLineEnd(sequence)) {
            eraseToEndOfRow();
        } else if (!isSgr(sequence)) {
            refuse("escape sequence " + shownSequence(sequence) +
                   " is not supported (only SGR colours, ESC[...m)");
        } else if (const auto skipped = applySgr(sequence.parameters, options.colours, pen)) {
            refuse(shownSequence(sequence) + ": SGR parameter " + *skipped + " is not supported");
        }
        return sequence.text.size();
    }

    // Draws a character that code page 437 lacks: its stand-in with --nearest, said once.
    void drawLacking(char32_t c) {
        const auto standIn = options.nearest ? nearestDrawnCharacter(c) : std::nullopt;
        if (!standIn) {
            refuse(noCp437FormMessage(c));
            ++column;  // it takes a cell all the same, as an editor shows it
            return;
        }
        if (drawnNear.insert(c).second) {
            warnings.push_back(place(column + 1) + drawnAsMessage(c, *standIn));
        }
        draw(*cp437ByteFor(*standIn));
    }

    // Reads the character at the start of rest; returns the bytes it takes.
    std::size_t next(std::string_view rest) {
        const console::Utf8Decoded decoded = console::decodeUtf8(rest);
        if (decoded.status != console::Utf8Status::Character) {
            refuse(invalidUtf8Message(rest));
            ++column;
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
            return escape(rest);
        } else if (const auto byte = cp437ByteFor(c)) {
            draw(*byte);
        } else if (c < 0x20) {
            refuse(noCp437FormMessage(c));
        } else {
            drawLacking(c);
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
    for (std::size_t at = 0; at < text.size();) at += reader.next(text.substr(at));
    if (text.empty() || text.back() != '\n') reader.endLine();  // a last line without its LF
    DrawingRead read = finishDrawing(reader.canvas, fileName, options, std::move(reader.warnings));
    if (reader.errors.empty()) return read;
    DrawingRead refused;
    refused.error = reader.errors.front();
    refused.furtherErrors.assign(reader.errors.begin() + 1, reader.errors.end());
    if (reader.unlisted > 0) {
        refused.furtherErrors.push_back(DrawingError{
            0, 0, std::string(fileName) + ": " + counted(reader.unlisted, "more problem")});
    }
    if (read.error) refused.furtherErrors.push_back(*read.error);
    return refused;
}

}  // namespace kit
