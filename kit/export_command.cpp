#include "kit/export_command.h"

#include <array>
#include <string>

#include "console/failure_stop.h"
#include "console/file_replace.h"
#include "console/terminal_mode.h"
#include "kit/command_line.h"
#include "kit/diagnostics.h"
#include "kit/export_formats.h"
#include "kit/form_loader.h"

namespace kit {

namespace {

constexpr std::string_view SUBCOMMAND = "export";

constexpr std::string_view HELP =
    "Usage: scrkit export [--no-fields] FORM OUTPUT\n"
    "Write the form to OUTPUT in the format its extension names:\n"
    "  .png   the screen as the PC display showed it, 640 x 400 pixels\n"
    "  .html  a web page: the screen with an input over each field\n"
    "  .txt   the 25 lines of the screen as UTF-8 text\n"
    "  .bin   the 4000 bytes of the screen image as stored\n"
    "An existing OUTPUT is replaced as a whole, or not at all.\n"
    "\n"
    "  --no-fields  the bare screen: the .DEF is not read\n"
    "  --help       show this help\n";

constexpr std::array<OptionSpec, 1> OPTIONS = {{{"--no-fields", false}}};

}  // namespace

int exportCommand(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv, OPTIONS);
    if (arguments.help) return writeOutput(HELP);
    if (!arguments.error.empty()) return usageError(SUBCOMMAND, arguments.error);
    if (const auto status = expectOperands(arguments, 2, SUBCOMMAND)) return *status;

    const std::string& output = arguments.operands[1];
    const auto format = formatForOutput(output);
    if (!format) {
        return usageError(SUBCOMMAND, output + ": unknown format; the formats are " +
                                          std::string(EXPORT_FORMAT_LIST));
    }
    const bool withFields = !arguments.options.contains("--no-fields");
    const auto form = loadSoundForm(arguments.operands[0], withFields);
    if (!form) return EXIT_BAD_DATA;

    const ExportContent content = exportContent(*form, *format, withFields);
    if (!content.error.empty()) {
        reportError(output + ": " + content.error);
        return EXIT_BAD_DATA;
    }
    // A signal that ends the program while the file is written removes its temporary file.
    console::handleEndingSignals({}, -1);
    if (const int failure = console::replaceFile(output, content.bytes); failure != 0) {
        reportError(output + ": " + std::string(console::failureMessage(failure)));
        return EXIT_BAD_DATA;
    }
    return EXIT_OK;
}

}  // namespace kit
