/*
 * Runs one export, from the command line to the finished file. The output's name is checked before
 * the form is loaded, and the whole content is made in memory before the output is replaced. Each
 * step that fails ends the command there, so an existing output is touched only by the last one.
 */
#include "kit/export_command.h"

#include <string>

#include "console/failure_stop.h"
#include "console/file_replace.h"
#include "console/terminal_mode.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/export/export_formats.h"
#include "kit/form_loader.h"
#include "kit/form_names.h"

namespace kit {

namespace {

// What export does, with a line for each format.
std::string about() {
    return "Writes the form to OUTPUT in the format its extension names, in either case:\n" +
           exportFormatHelp() +
           "An existing OUTPUT is replaced as a whole, or not at all; the form's own .SCR and\n"
           ".DEF are refused.\n";
}

}  // namespace

int exportCommand(int argc, char** argv) {
    bool noFields = false;
    const Option options[] = {
        flag("--no-fields", noFields, "the bare screen: the .DEF is not read"),
    };
    const std::string aboutText = about();
    const CommandLine line =
        readCommandLine(argc, argv, {.operands = "FORM OUTPUT", .about = aboutText}, options);
    // The command line has already settled the exit status; the operands are used only past this
    // point.
    if (line.finished) return *line.finished;

    const std::string& output = line.operands[1];
    const ExportFormat* format = formatForOutput(output);
    if (format == nullptr) {
        return usageError(line.name,
                          output + ": unknown format; the formats are " + exportFormatList(", "));
    }
    if (reportOwnFile(line.operands[0], output)) return EXIT_USAGE;
    // The same negated flag goes to the loader and to the writer, so a form loaded without its
    // fields is also drawn without them.
    const auto form = loadSoundForm(line.operands[0], !noFields);
    if (!form) return EXIT_BAD_DATA;

    const ExportContent content = format->write(*form, !noFields);
    // An error text, not empty bytes, is what marks a failure.
    if (!content.error.empty()) {
        reportError(output + ": " + content.error);
        return EXIT_BAD_DATA;
    }
    // A signal that ends the program while the file is written removes its temporary file.
    console::handleEndingSignals({}, -1);
    // A result of 0 means the file is in place; any other value is turned into the message.
    if (const int failure = console::replaceFile(output, content.bytes); failure != 0) {
        reportError(output + ": " + std::string(console::failureMessage(failure)));
        return EXIT_BAD_DATA;
    }
    return EXIT_OK;
}

}  // namespace kit
