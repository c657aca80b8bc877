// The screens and the changes that the refresh benchmarks draw, built with the console
// operations so that our renderer and the ncurses program show exactly the same cells.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Screen {
    std::string name;
    std::function<void()> paint;  // fills the visible page 0 after resetConsole
};

struct Step {
    std::string name;
    std::function<void()> change;  // applied to the console state before the refresh
};

// Blank light grey on blue; the example form (from the dump at formDumpPath); every code 0 to
// 255 in many attributes.
std::vector<Screen> benchScreens(const std::string& formDumpPath);

// The command line of both refresh benchmarks: [--tsv] [--dump DIR] [FORM_DUMP].
struct Options {
    bool tsv = false;
    std::string formDump;
    std::string dumpDirectory;  // where to write each step's bytes; empty: nowhere
};
Options parseOptions(int argc, char** argv, const std::string& defaultFormDump);

// The changes measured after the first full screen, in order: unchanged, cursor one cell
// right, a far cursor move, one cell with its own colours, one cell in new colours, a message
// box drawn over the screen as the designer shows one, and the box taken away again.
std::vector<Step> benchSteps();

}  // namespace bench
