// Bytes the terminal layer writes per refresh, for the cases that matter to a user at a slow
// or remote terminal: the first full screen, a cursor move, one changed cell.
#include <cstdio>
#include <string>

#include "console/terminal_output.h"
#include "console/text_screen.h"

namespace {

using namespace console;

void fillWithAllCodes() {
    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
        std::uint8_t* cell = &console::console().memory[static_cast<std::size_t>(2 * i)];
        cell[0] = static_cast<std::uint8_t>(i % 256);
        cell[1] = static_cast<std::uint8_t>((i * 37 + i / 256) % 256);
    }
}

// A form as the designer shows one: blank light grey on blue, a yellow title, framed labels.
void paintForm() {
    setColors(7, 1);
    clear();
    setColors(14, 1);
    locate(1, 30);
    write("C U S T O M E R   C A R D");
    setColors(7, 1);
    for (int row = 4; row <= 20; row += 2) {
        locate(row, 5);
        write("Field label .......:");
        setColors(0, 7);
        write(std::string(30, ' '));
        setColors(7, 1);
    }
}

void measure(const char* screen, void (*paint)(), ColourDepth depth) {
    resetConsole();
    paint();
    locate(1, 1, 1, 6, 7);
    TerminalView view = clearedView(25, 80, depth);
    const std::size_t first = renderChanges(view, console::console()).size();
    const std::size_t unchanged = renderChanges(view, console::console()).size();
    locate(1, 2);
    const std::size_t move = renderChanges(view, console::console()).size();
    locate(12, 40);
    const std::size_t jump = renderChanges(view, console::console()).size();
    locate(12, 40);
    write("x");
    locate(12, 40);
    const std::size_t sameColours = renderChanges(view, console::console()).size();
    setColors(15, 4);
    locate(12, 41);
    write("y");
    locate(12, 41);
    const std::size_t newColours = renderChanges(view, console::console()).size();
    std::printf("%-28s %-10s %6zu %9zu %10zu %10zu %12zu %12zu\n", screen,
                depth == ColourDepth::Ansi16 ? "16 colour" : "24-bit", first, unchanged, move, jump,
                sameColours, newColours);
}

}  // namespace

int main() {
    std::printf("%-28s %-10s %6s %9s %10s %10s %12s %12s\n", "screen", "colours", "first",
                "unchanged", "cursor+1", "cursor far", "cell (same)", "cell (new)");
    for (const ColourDepth depth : {ColourDepth::Ansi16, ColourDepth::TrueColour}) {
        measure(
            "blank, one attribute", [] { clear(); }, depth);
        measure("form", paintForm, depth);
        measure("all 256 codes, many colours", fillWithAllCodes, depth);
    }
}
