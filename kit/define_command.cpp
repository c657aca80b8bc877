#include "kit/define_command.h"

#include <string>

#include "console/terminal_mode.h"
#include "forms/field_record.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/definitions_table.h"
#include "kit/file_bytes.h"
#include "kit/form_loader.h"
#include "kit/form_output.h"

namespace kit {

namespace {

// A table of more than this is surely not one of at most 20 fields.
constexpr std::size_t TABLE_LIMIT = std::size_t{1} << 20;

constexpr CommandHelp HELP = {
    .operands = "FORM [TABLE]",
    .about =
        "Writes FORM.DEF, replacing it as a whole as kovrix does, from a table in the formats\n"
        "'scrkit fields --csv' and 'scrkit fields --json' print: JSON (an array of objects)\n"
        "when its first byte that is not blank is [, else CSV with a header line. TABLE - or\n"
        "none is standard input. Columns (or keys) by name: row, col and length are needed;\n"
        "numeric and necessary (true/false, yes/no or 1/0, in any case) are false when left\n"
        "out; default is UTF-8 text, each character one with a code page 437 form, at most 80.\n"
        "n and label are read and left: a label is always read off the screen. The fields\n"
        "keep the table's order. FORM.SCR must exist.\n"
        "\n"
        "Every problem is listed ('fields.csv: line 4: length 0', the header being line 1;\n"
        "'record N:' for JSON), with the rules of scrkit check, and then nothing is written.\n"
        "An empty table is refused: remove FORM.DEF to have no fields. Nothing is printed\n"
        "when the file is written.\n",
};

}  // namespace

int defineCommand(int argc, char** argv) {
    bool asCsv = false;
    bool json = false;
    const Option options[] = {
        flag("--csv", asCsv, "read TABLE as CSV"),
        flag("--json", json, "read TABLE as JSON (not with --csv)"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    if (line.finished) return *line.finished;
    if (json && asCsv) return usageError(line.name, "--json and --csv exclude each other");

    const FormRead form = readForm(line.operands[0], false);
    if (!form.failure.empty()) {
        reportError(form.failure);
        return EXIT_BAD_DATA;
    }
    const FormOutputFile definitions =
        formOutputFile(form.form.baseName + ".DEF", console::FileUse::Record);
    if (!definitions.failure.empty()) {
        reportError(definitions.failure);
        return EXIT_BAD_DATA;
    }
    const InputBytes input =
        readInput(line.operands.size() > 1 ? line.operands[1] : "-", TABLE_LIMIT);
    if (!input.failure.empty()) {
        reportError(input.failure);
        return EXIT_BAD_DATA;
    }
    const TableFormat format = asCsv  ? TableFormat::Csv
                               : json ? TableFormat::Json
                                      : TableFormat::Guess;
    const DefinitionsTable table =
        readDefinitionsTable(input.bytes, input.name, definitions.shown, format);
    if (!table.problems.empty()) {
        for (const std::string& problem : table.problems) reportError(problem);
        return EXIT_BAD_DATA;
    }
    for (const std::string& warning : table.warnings) reportError(warning);

    // A signal that ends the program while the file is written removes its temporary file.
    console::handleEndingSignals({}, -1);
    if (const int failure = forms::saveDefinitionsFile(definitions.path, table.records);
        failure != 0) {
        reportError(failureLine(definitions.shown, failure));
        return EXIT_BAD_DATA;
    }
    return EXIT_OK;
}

}  // namespace kit
