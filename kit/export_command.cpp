#include "kit/export_command.h"

#include <string>

#include "console/failure_stop.h"
#include "console/file_replace.h"
#include "kit/command_line.h"
#include "kit/diagnostics.h"
#include "kit/export_formats.h"
#include "kit/form_loader.h"

namespace kit {

namespace {

constexpr CommandHelp HELP = {
    .operands = "FORM OUTPUT",
    .about =
        "Writes the form to OUTPUT in the format its extension names, in either case:\n"
        "  .png   the screen as the PC display showed it, 640 x 400 pixels\n"
        "  .html  a web page: the screen with an input over each field\n"
        "  .txt   the 25 lines of the screen as UTF-8 text\n"
        "  .bin   the 4000 bytes of the screen image as stored\n"
        "An existing OUTPUT is replaced as a whole, or not at all.\n",
};

}  // namespace

int exportCommand(int argc, char** argv) {
    bool noFields = false;
    const Option options[] = {
        flag("--no-fields", noFields, "the bare screen: the .DEF is not read"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    if (line.finished) return *line.finished;

    const std::string& output = line.operands[1];
    const auto format = formatForOutput(output);
    if (!format) {
        return usageError(line.name, output + ": unknown format; the formats are " +
                                         std::string(EXPORT_FORMAT_LIST));
    }
    const auto form = loadSoundForm(line.operands[0], !noFields);
    if (!form) return EXIT_BAD_DATA;

    const ExportContent content = exportContent(*form, *format, !noFields);
    if (!content.error.empty()) {
        reportError(output + ": " + content.error);
        return EXIT_BAD_DATA;
    }
    if (const int failure = console::replaceFile(output, content.bytes); failure != 0) {
        reportError(output + ": " + std::string(console::failureMessage(failure)));
        return EXIT_BAD_DATA;
    }
    return EXIT_OK;
}

}  // namespace kit
