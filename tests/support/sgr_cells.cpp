/*
 * Parses terminal text into lines of cells, with the colours and blink in force at each glyph.
 * readSgrText walks the bytes once and keeps a Pen, which applySgr changes and which is copied
 * into the cells that follow. The first fault sets error, which ends the walk, so later text is
 * not read. attributeOf then turns a cell's colour strings into one display attribute byte.
 */
#include "tests/support/sgr_cells.h"

#include <cstdlib>

namespace testsupport {

namespace {

// The display's colour numbers of the ANSI colours black, red, green, yellow, blue, magenta,
// cyan and white.
constexpr int DISPLAY_COLOUR_OF_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
    std::string foreground;
    std::string background;
    bool blink = false;
};

// An empty parameter counts as 0, so "" gives {0}, which makes a bare ESC [ m a reset, and "1;;5"
// gives {1, 0, 5}.
std::vector<int> parametersOf(std::string_view text) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        const std::string_view part = text.substr(start, end - start);
        numbers.push_back(part.empty() ? 0 : std::atoi(std::string(part).c_str()));
        if (end == std::string_view::npos) return numbers;
        start = end + 1;
    }
}

// Applies one SGR sequence's parameters to the pen; false for one this reader does not take.
bool applySgr(std::string_view parameters, Pen& pen) {
    const std::vector<int> numbers = parametersOf(parameters);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0) {
            pen = Pen{};
        } else if (n == 5 || n == 25) {
            pen.blink = n == 5;
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
            pen.foreground = std::to_string(n);
        } else if (n >= 40 && n <= 47) {
            pen.background = std::to_string(n);
        } else if (n == 39 || n == 49) {
            (n == 39 ? pen.foreground : pen.background).clear();
        } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            // The three components follow at i + 2 to i + 4; for 38;2;255;255;85 the pen keeps
            // that whole text.
            std::string colour = std::to_string(n) + ";2";
            for (std::size_t k = i + 2; k <= i + 4; ++k) {
                if (numbers[k] > 255) return false;
                colour += ";" + std::to_string(numbers[k]);
            }
            (n == 38 ? pen.foreground : pen.background) = colour;
            // With the loop's own increment this passes all five numbers.
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// The lead byte alone decides: C3h gives 2, E2h gives 3 and F0h gives 4.
std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

bool isDigitOrSeparator(char c) {
    return (c >= '0' && c <= '9') || c == ';';
}

constexpr std::size_t MOST_CELLS_A_LINE = 80;

}  // namespace

SgrText readSgrText(std::string_view text) {
    SgrText result;
    result.lines.emplace_back();
    Pen pen;
    const auto fail = [&result](std::size_t at, const std::string& what) {
        result.error = "byte " + std::to_string(at) + ": " + what;
    };
    std::size_t i = 0;
    while (i < text.size() && result.error.empty()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            if (!pen.foreground.empty() || !pen.background.empty() || pen.blink) {
                ++result.colouredLineEnds;
            }
            result.lines.emplace_back();
            ++i;
        } else if (byte == 0x1B) {
            // For an escape byte at the very end this is already past the text, so the bounds
            // tests below must come before text[end] is read.
            std::size_t end = i + 2;
            while (end < text.size() && isDigitOrSeparator(text[end])) ++end;
            if (i + 1 >= text.size() || text[i + 1] != '[' || end >= text.size() ||
                text[end] != 'm') {
                fail(i, "an escape sequence that is not SGR");
            } else if (!applySgr(text.substr(i + 2, end - i - 2), pen)) {
                fail(i, "SGR parameters not taken: " + std::string(text.substr(i, end - i + 1)));
            }
            i = end + 1;
        } else if (byte < 0x20 || byte == 0x7F) {
            fail(i, "a control byte");
        } else {
            const std::size_t length = utf8Length(byte);
            result.lines.back().push_back(
                {std::string(text.substr(i, length)), pen.foreground, pen.background, pen.blink});
            if (result.lines.back().size() > MOST_CELLS_A_LINE)
                fail(i, "a line of more than 80 cells");
            i += length;
        }
    }
    if (result.error.empty() && !result.lines.back().empty()) fail(i, "no line end at the end");
    // Catches an SGR sequence after the last line end, which adds no cell and so passes the test
    // above.
    if (result.error.empty() && !text.empty() && text.back() != '\n') {
        fail(text.size(), "something after the last line end");
    }
    // The list starts with one line, so there is one to remove: empty text gives no lines, and
    // after an error the line being read is dropped.
    result.lines.pop_back();  // what follows the last line end
    return result;
}

int attributeOf(const SgrCell& cell) {
    // The 16-colour codes have two digits, which rules out the empty default and the 24-bit form.
    if (cell.foreground.size() != 2 || cell.background.size() != 2) return -1;
    const int foreground = std::atoi(cell.foreground.c_str());
    const int background = std::atoi(cell.background.c_str());
    const bool bright = foreground >= 90;
    const int foregroundIndex = foreground - (bright ? 90 : 30);
    const int backgroundIndex = background - 40;
    if (foregroundIndex < 0 || foregroundIndex > 7 || backgroundIndex < 0 || backgroundIndex > 7) {
        return -1;
    }
    // Foreground 93 and background 44 give index 3, so 6 + 8 = 14, and index 4, so 1 << 4 = 16:
    // together 30, or 1Eh, and 9Eh with blink.
    return DISPLAY_COLOUR_OF_ANSI[foregroundIndex] + (bright ? 8 : 0) +
           (DISPLAY_COLOUR_OF_ANSI[backgroundIndex] << 4) + (cell.blink ? 0x80 : 0);
}

}  // namespace testsupport
