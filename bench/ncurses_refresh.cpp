// The same screens and changes as bench_refresh, drawn by ncurses (xterm-256color, 16 colours
// by the CGA-to-ANSI mapping, the same UTF-8 glyphs), to compare the bytes per refresh.
// Usage: ncurses_refresh [--tsv] [--dump DIR] [FORM.DMP]
// --tsv prints "colours<TAB>screen<TAB>step<TAB>bytes" lines for refresh_compare.sh.
#include <curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_screens.h"
#include "console/cp437.h"
#include "console/text_screen.h"

namespace {

using namespace console;

// The curses colour number of each palette colour (blue and red swap places in ANSI).
constexpr short CURSES_COLOUR[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

short pairOf(int attribute) {
    return static_cast<short>(1 + (attribute & 0x0F) + 16 * ((attribute >> 4) & 0x07));
}

void initPairs() {
    start_color();
    for (int attribute = 0; attribute < 128; ++attribute) {
        init_pair(pairOf(attribute), CURSES_COLOUR[attribute & 0x0F],
                  CURSES_COLOUR[(attribute >> 4) & 0x07]);
    }
}

cchar_t cellOf(std::uint8_t character, std::uint8_t attribute) {
    const wchar_t text[2] = {static_cast<wchar_t>(cp437Glyph(character)), 0};
    cchar_t cell{};
    setcchar(&cell, text, (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL, pairOf(attribute), nullptr);
    return cell;
}

bool isBlank(std::uint8_t character) {
    return cp437Glyph(character) == U' ';
}

// The commonest attribute of the blank cells without blink: the background that lets ncurses
// clear the screen instead of writing those cells.
int commonBlankAttribute(const std::uint8_t* page) {
    std::array<int, 256> counts{};
    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
        if (isBlank(page[2 * i]) && (page[2 * i + 1] & 0x80) == 0) ++counts[page[2 * i + 1]];
    }
    int best = 0x07;
    for (int attribute = 0; attribute < 256; ++attribute) {
        if (counts[attribute] > counts[best]) best = attribute;
    }
    return best;
}

const std::uint8_t* visiblePage() {
    const ConsoleState& state = console::console();
    return &state.memory[static_cast<std::size_t>(state.visiblePage) * PAGE_BYTES];
}

// Copies the visible page and its cursor into stdscr; refresh() then sends what changed.
void copyToCurses() {
    const std::uint8_t* page = visiblePage();
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        std::array<cchar_t, SCREEN_COLS + 1> cells{};
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const std::uint8_t* cell = page + ROW_BYTES * row + 2 * col;
            cells[static_cast<std::size_t>(col)] = cellOf(cell[0], cell[1]);
        }
        mvadd_wchnstr(row, 0, cells.data(), SCREEN_COLS);
    }
    const ConsoleState& state = console::console();
    const CursorPosition& cursor = state.cursors[static_cast<std::size_t>(state.visiblePage)];
    curs_set(state.cursorVisible ? 1 : 0);
    move(cursor.row - 1, std::min(cursor.col, SCREEN_COLS) - 1);
}

// Where each step's bytes are copied when --dump DIR is given (for looking at them).
std::string dumpDirectory;

void dumpBytes(std::FILE* out, long from, long to, const std::string& screen,
               const std::string& step) {
    if (dumpDirectory.empty()) return;
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    if (pread(fileno(out), bytes.data(), bytes.size(), from) != to - from) return;
    const std::string path = dumpDirectory + "/ncurses " + screen + " - " + step;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

long bytesSoFar(std::FILE* out) {
    std::fflush(out);
    struct stat info {};
    fstat(fileno(out), &info);
    return static_cast<long>(info.st_size);
}

struct Result {
    std::string step;
    long bytes;
};

std::vector<Result> measure(const bench::Screen& screen, long& startUp) {
    resetConsole();
    screen.paint();
    locate(1, 1, 1, 6, 7);

    std::FILE* out = std::tmpfile();
    std::FILE* in = std::fopen("/dev/null", "r");
    char type[] = "xterm-256color";
    SCREEN* terminal = newterm(type, out, in);
    if (terminal == nullptr) {
        std::fprintf(stderr, "ncurses cannot start a %s terminal\n", type);
        std::exit(1);
    }
    set_term(terminal);
    initPairs();
    // Start-up: ncurses sets the terminal's modes and clears it on its first refresh, as our
    // program clears it once at start. The first screen is then ncurses' own full redraw.
    refresh();
    startUp = bytesSoFar(out);
    const int blank = commonBlankAttribute(visiblePage());
    const cchar_t background = cellOf(' ', static_cast<std::uint8_t>(blank));
    wbkgrnd(stdscr, &background);
    clearok(curscr, TRUE);

    std::vector<Result> results;
    long before = startUp;
    auto refreshAndCount = [&](const std::string& name) {
        copyToCurses();
        refresh();
        const long now = bytesSoFar(out);
        dumpBytes(out, before, now, screen.name, name);
        results.push_back({name, now - before});
        before = now;
    };
    refreshAndCount("first screen");
    for (const bench::Step& step : bench::benchSteps()) {
        step.change();
        refreshAndCount(step.name);
    }
    endwin();
    delscreen(terminal);
    std::fclose(out);
    std::fclose(in);
    return results;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::parseOptions(argc, argv, FORM_DUMP_PATH);
    const bool tsv = options.tsv;
    const std::string& formDump = options.formDump;
    dumpDirectory = options.dumpDirectory;
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr && std::setlocale(LC_ALL, "") == nullptr) {
        std::fprintf(stderr, "no UTF-8 locale\n");
        return 1;
    }
    for (int byte = 0; byte < 256; ++byte) {
        if (wcwidth(static_cast<wchar_t>(cp437Glyph(static_cast<std::uint8_t>(byte)))) != 1) {
            std::fprintf(stderr, "the glyph of byte %d is not one cell wide here\n", byte);
        }
    }
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    for (const bench::Screen& screen : bench::benchScreens(formDump)) {
        long startUp = 0;
        const std::vector<Result> results = measure(screen, startUp);
        if (tsv) {
            std::printf("ncurses\t%s\tstart-up\t%ld\n", screen.name.c_str(), startUp);
            for (const Result& result : results) {
                std::printf("ncurses\t%s\t%s\t%ld\n", screen.name.c_str(), result.step.c_str(),
                            result.bytes);
            }
            continue;
        }
        std::printf("%s, ncurses (start-up %ld bytes):\n", screen.name.c_str(), startUp);
        for (const Result& result : results) {
            std::printf("  %-20s %7ld\n", result.step.c_str(), result.bytes);
        }
    }
}
