#include "kit/screen_text.h"

#include "console/cga_palette.h"
#include "console/text_screen.h"
#include "kit/painted_screen.h"
#include "kit/text_formats.h"

namespace kit {

namespace {

constexpr std::uint8_t BLINK = 0x80;

void appendColour(std::string& out, console::ColourDepth depth, int colour, bool background) {
    out += ';';
    if (depth == console::ColourDepth::TrueColour) {
        const console::Rgb rgb = console::CGA_PALETTE[colour];
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' +
               std::to_string(rgb.blue);
    } else {
        out += std::to_string(console::ANSI_FOREGROUND[colour] + (background ? 10 : 0));
    }
}

// The whole pen of an attribute: reset, blink, foreground, background (0 to 7).
std::string penFor(std::uint8_t attribute, console::ColourDepth depth) {
    std::string sgr = "\x1b[0";
    if ((attribute & BLINK) != 0) sgr += ";5";
    appendColour(sgr, depth, attribute & 0x0F, false);
    appendColour(sgr, depth, (attribute >> 4) & 0x07, true);
    sgr += 'm';
    return sgr;
}

}  // namespace

std::string plainScreenText(const Screen& screen) {
    std::string out;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        std::string line;
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            appendGlyph(line, screen[cellAt(row, col)]);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}

std::string colouredScreenText(const Screen& screen, console::ColourDepth depth) {
    std::string out;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        int pen = -1;
        for (int col = 1; col <= console::SCREEN_COLS; ++col) {
            const std::uint8_t attribute = screen[cellAt(row, col) + 1];
            if (attribute != pen) out += penFor(attribute, depth);
            pen = attribute;
            appendGlyph(out, screen[cellAt(row, col)]);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace kit
