// Bytes the terminal layer writes per refresh, for the screens and changes that matter to a
// user at a slow or remote terminal: the first full screen, cursor moves, one changed cell and
// a message box. Usage: bench_refresh [--tsv] [FORM.DMP]
// --tsv prints "terminal<TAB>screen<TAB>step<TAB>bytes" lines for refresh_compare.sh.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_screens.h"
#include "console/terminal_output.h"
#include "console/text_screen.h"

namespace {

using namespace console;

struct Result {
    std::string step;
    std::size_t bytes;
};

// Where each step's bytes are written when --dump DIR is given (for looking at them).
std::string dumpDirectory;

std::size_t sizeAndDump(const std::string& bytes, const std::string& name) {
    if (!dumpDirectory.empty()) {
        const std::string path = dumpDirectory + "/ours " + name;
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    return bytes.size();
}

struct Terminal {
    const char* name;
    ColourDepth depth;
    bool repeats;  // takes REP after an ASCII character
};

constexpr Terminal TERMINALS[] = {
    {"16 colour", ColourDepth::Ansi16, false},
    {"16 colour, REP", ColourDepth::Ansi16, true},
    {"24-bit", ColourDepth::TrueColour, false},
    {"24-bit, REP", ColourDepth::TrueColour, true},
};

std::vector<Result> measure(const bench::Screen& screen, const Terminal& terminal) {
    resetConsole();
    screen.paint();
    locate(1, 1, 1, 6, 7);
    TerminalView view = clearedView(SCREEN_ROWS, SCREEN_COLS, terminal.depth);
    view.repeatsCharacters = terminal.repeats;
    const std::string prefix = std::string(terminal.name) + " - " + screen.name + " - ";
    // Sent once at start, before the first screen.
    std::vector<Result> results = {{"start-up", CLEAR_TERMINAL.size()}};
    auto refresh = [&](const std::string& name) {
        const std::string bytes = renderChanges(view, console::console());
        results.push_back({name, sizeAndDump(bytes, prefix + name)});
    };
    refresh("first screen");
    for (const bench::Step& step : bench::benchSteps()) {
        step.change();
        refresh(step.name);
    }
    return results;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::parseOptions(argc, argv, FORM_DUMP_PATH);
    const bool tsv = options.tsv;
    const std::string& formDump = options.formDump;
    dumpDirectory = options.dumpDirectory;
    for (const Terminal& terminal : TERMINALS) {
        const char* colours = terminal.name;
        for (const bench::Screen& screen : bench::benchScreens(formDump)) {
            const std::vector<Result> results = measure(screen, terminal);
            if (tsv) {
                for (const Result& result : results) {
                    std::printf("%s\t%s\t%s\t%zu\n", colours, screen.name.c_str(),
                                result.step.c_str(), result.bytes);
                }
                continue;
            }
            std::printf("%s, %s:\n", screen.name.c_str(), colours);
            for (const Result& result : results) {
                std::printf("  %-20s %7zu\n", result.step.c_str(), result.bytes);
            }
        }
    }
}
