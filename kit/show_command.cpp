#include "kit/show_command.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kit/command_line.h"
#include "kit/form_loader.h"
#include "kit/painted_screen.h"
#include "kit/screen_text.h"

namespace kit {

namespace {

constexpr std::string_view HELP =
    "Usage: scrkit show [--color=auto|always|never] [--no-fields] FORM\n"
    "\n"
    "Writes the form's screen to standard output as 25 lines of UTF-8, with its fields in\n"
    "the designer's field colours. Colours (SGR; 24-bit when COLORTERM is truecolor or\n"
    "24bit) come when standard output is a terminal, or always, or never; NO_COLOR in the\n"
    "environment means never unless --color=always.\n"
    "\n"
    "  --color=WHEN  auto (the default), always or never\n"
    "  --no-fields   the bare screen image; the .DEF is not read\n"
    "  --help        this text\n";

constexpr OptionSpec OPTIONS[] = {{"--color", true}, {"--no-fields", false}};

bool noColorAsked() {
    const char* noColor = std::getenv("NO_COLOR");
    return noColor != nullptr && noColor[0] != '\0';
}

}  // namespace

int showCommand(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv, OPTIONS);
    if (arguments.help) return writeOutput(HELP);
    if (!arguments.error.empty()) return usageError("show", arguments.error);
    if (const auto status = expectOperands(arguments, 1, "show")) return *status;

    bool coloured = ::isatty(STDOUT_FILENO) == 1 && !noColorAsked();
    if (const auto color = arguments.options.find("--color"); color != arguments.options.end()) {
        if (color->second == "always") {
            coloured = true;
        } else if (color->second == "never") {
            coloured = false;
        } else if (color->second != "auto") {
            return usageError("show",
                              "--color takes auto, always or never, not '" + color->second + "'");
        }
    }
    const bool withFields = arguments.options.count("--no-fields") == 0;
    const auto form = loadSoundForm(arguments.operands[0], withFields);
    if (!form) return EXIT_BAD_DATA;
    const forms::Screen screen = paintedScreen(*form);
    if (!coloured) return writeOutput(plainScreenText(screen));
    return writeOutput(
        colouredScreenText(screen, console::colourDepthFor(std::getenv("COLORTERM"))));
}

}  // namespace kit
