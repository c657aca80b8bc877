/*
 * Paints the starting screens and applies the small changes whose refresh cost the benchmarks
 * measure, all through one shared console state. benchScreens and benchSteps only hand out named
 * closures, so nothing is drawn until a caller runs them. The steps build on each other: each
 * starts from the cursor, colours and pages that the one before it left, so they need to run in
 * list order.
 */
#include "bench/bench_screens.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/text_screen.h"

namespace bench {

namespace {

using namespace console;

void paintBlankBlue() {
    setColors(7, 1);
    clear();
}

void paintAllCodes() {
    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
        std::uint8_t* cell = &console::console().memory[static_cast<std::size_t>(2 * i)];
        cell[0] = static_cast<std::uint8_t>(i % 256);
        // Adding i / 256 gives a code another attribute on each pass: code 44 gets 92 at i = 44
        // and 93 at i = 300. Without it, i * 37 would repeat every 256 cells.
        cell[1] = static_cast<std::uint8_t>((i * 37 + i / 256) % 256);
    }
}

void loadDump(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file shorter than the image ends the program; bytes beyond IMAGE_BYTES are ignored.
    if (file == nullptr ||
        std::fread(console::console().memory.data(), 1, IMAGE_BYTES, file) != IMAGE_BYTES) {
        std::fprintf(stderr, "cannot read the screen dump %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// The colours of a cell as setColors takes them (foreground + 16 for blink).
void useColoursOf(int row, int col) {
    const int attribute = attrAt(row, col);
    // Attribute 0x9E gives foreground 14 + 16 = 30 and background 1.
    setColors((attribute & 0x0F) + ((attribute & 0x80) != 0 ? 16 : 0), (attribute >> 4) & 0x07);
}

// The designer's frame: corners, sides with a blank interior, then the top and bottom lines.
void drawFrame(int left, int top, int right, int bottom) {
    locate(top, left), writeLine("\xC9");
    locate(top, right), writeLine("\xBB");
    locate(bottom, left), writeLine("\xC8");
    locate(bottom, right), writeLine("\xBC");
    for (int row = top + 1; row < bottom; ++row) {
        locate(row, left), write("\xBA");
        writeLine(std::string(static_cast<std::size_t>(right - left - 1), ' '));
        locate(row, right), write("\xBA");
    }
    for (int col = left + 1; col < right; ++col) {
        locate(top, col), write("\xCD");
        locate(bottom, col), write("\xCD");
    }
}

// The designer's message box, drawn on page 2 over a copy of page 0 and then shown.
void showMessageBox() {
    constexpr std::string_view TEXT = "Maximum number of fields reached.";
    constexpr int LEFT = 24;  // centred for a text of 33 characters
    // 24 + 33 + 3 = 60 leaves columns 25 to 59 inside the frame: the text and one blank on each
    // side.
    constexpr int RIGHT = LEFT + static_cast<int>(TEXT.size()) + 3;
    copyPage(0, 2);
    // Drawing goes to page 2 while page 0 stays visible, so the box appears only with the last
    // setPages and page 0 keeps the picture beneath it.
    setPages(std::nullopt, 2, 0);
    setColors(7, 4);
    drawFrame(LEFT, 5, RIGHT, 7);
    locate(6, LEFT + 1);
    write(" ");
    write(TEXT);
    write(" ");
    setPages(std::nullopt, 2, 2);
}

void closeMessageBox() {
    setPages(std::nullopt, 2, 0);
    // Page 0 is already visible again, so this wipes only page 2.
    clear();
    setPages(std::nullopt, 0, 0);
}

}  // namespace

std::vector<Screen> benchScreens(const std::string& formDumpPath) {
    return {
        {"blank blue", paintBlankBlue},
        {"form", [formDumpPath] { loadDump(formDumpPath); }},
        {"all 256 codes", paintAllCodes},
    };
}

std::vector<Step> benchSteps() {
    return {
        {"unchanged", [] {}},
        {"cursor +1", [] { locate(1, 2); }},
        {"cursor far", [] { locate(12, 40); }},
        {"cell same colours",
         [] {
             // The cursor already stands at 12,40 from the step before, so the write needs no
             // locate.
             useColoursOf(12, 40);
             write("x");
             // The write moved the cursor on; putting it back leaves the cell as the only
             // difference.
             locate(12, 40);
         }},
        {"cell new colours",
         [] {
             locate(12, 41);
             setColors(15, 4);
             write("y");
             locate(12, 41);
         }},
        {"message box", showMessageBox},
        {"box closed", closeMessageBox},
    };
}

Options parseOptions(int argc, char** argv, const std::string& defaultFormDump) {
    Options options;
    options.formDump = defaultFormDump;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--tsv") {
            options.tsv = true;
        } else if (argument == "--dump" && i + 1 < argc) {
            options.dumpDirectory = argv[++i];
        } else {
            options.formDump = argument;
        }
    }
    return options;
}

}  // namespace bench
