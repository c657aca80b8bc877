/*
 * Prints a form's screen as text, with or without colour codes. Reading the command line may
 * already end the command; otherwise the choice of colour is settled, the form loaded and painted
 * into a screen, and that screen turned into the text written. A form that does not load ends the
 * command with EXIT_BAD_DATA before any of the screen is written.
 */
#include "kit/show_command.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kit/cli/command_line.h"
#include "kit/export/painted_screen.h"
#include "kit/export/screen_text.h"
#include "kit/form_loader.h"

namespace kit {

namespace {

constexpr CommandHelp HELP = {
    .operands = "FORM",
    .about =
        "Writes the form's screen to standard output as 25 lines of UTF-8, with its fields in\n"
        "the designer's field colours. Colours (SGR; 24-bit when COLORTERM is truecolor or\n"
        "24bit) come when standard output is a terminal, or always, or never; NO_COLOR in the\n"
        "environment means never unless --color=always.\n",
};

constexpr std::string_view COLOR_WHEN[] = {"auto", "always", "never"};

// A NO_COLOR that is set but empty counts as not set.
bool noColorAsked() {
    const char* noColor = std::getenv("NO_COLOR");
    return noColor != nullptr && noColor[0] != '\0';
}

}  // namespace

int showCommand(int argc, char** argv) {
    std::optional<std::string> color;
    bool noFields = false;
    const Option options[] = {
        withOptionalValue("--color", "WHEN", "auto", color,
                          "auto (the default, also with no WHEN), always or never", COLOR_WHEN),
        flag("--no-fields", noFields, "the bare screen image; the .DEF is not read"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    if (line.finished) return *line.finished;

    // The terminal and NO_COLOR decide only the automatic case; always or never replaces the
    // result below, so --color=always colours even piped output.
    bool coloured = ::isatty(STDOUT_FILENO) == 1 && !noColorAsked();
    if (color == "always") coloured = true;
    if (color == "never") coloured = false;
    const auto form = loadSoundForm(line.operands[0], !noFields);
    if (!form) return EXIT_BAD_DATA;
    const forms::Screen screen = paintedScreen(*form);
    if (!coloured) return writeOutput(plainScreenText(screen));
    return writeOutput(
        colouredScreenText(screen, console::colourDepthFor(std::getenv("COLORTERM"))));
}

}  // namespace kit
