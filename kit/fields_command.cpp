/*
 * Turns one form into a listing on standard output in one of three shapes. The command line is
 * read first and can end the run by itself; then the form is loaded, and last the flags pick the
 * text handed to writeOutput, whose result becomes the exit status. The JSON and CSV listings also
 * take the form's typed state; the aligned table is built from the fields alone.
 */
#include "kit/fields_command.h"

#include "kit/cli/command_line.h"
#include "kit/field_listing.h"
#include "kit/form_loader.h"

namespace kit {

namespace {

constexpr CommandHelp HELP = {
    .operands = "FORM",
    .about =
        "Lists the form's fields in the order of its .DEF: number, row, column, length,\n"
        "numeric, necessary, name (in records), type (- where no field table describes the\n"
        "field), label (the text on the screen that names the field) and default value, as an\n"
        "aligned table with a header line. For a form with a field table (FORM.fields.json)\n"
        "--json and --csv also give the keys of its entries, as define reads them back.\n",
};

}  // namespace

int fieldsCommand(int argc, char** argv) {
    bool json = false;
    bool asCsv = false;
    const Option options[] = {
        flag("--json", json, "one JSON array of objects"),
        flag("--csv", asCsv,
             "RFC 4180 CSV with the header n,row,col,length,numeric,necessary,label,default "
             "(not with --json)"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    // A finished line carries the exit status of a run that is already over, so the operand is
    // used only past this point.
    if (line.finished) return *line.finished;
    if (json && asCsv) return usageError(line.name, "--json and --csv exclude each other");

    const auto form = loadSoundForm(line.operands[0]);
    if (!form) return EXIT_BAD_DATA;
    if (json) return writeOutput(fieldsJson(form->fields, form->typed));
    if (asCsv) return writeOutput(fieldsCsv(form->fields, form->typed));
    return writeOutput(fieldsTable(form->fields));
}

}  // namespace kit
