/*
 * Carries out one subcommand that takes a single form. The command line is parsed first, then the
 * form is read once, and the findings of that read are gathered into one string that goes to
 * standard output in a single write. A read that fails outright is reported as an error and prints
 * no findings. The exit status depends on problems and on the write, not on warnings.
 */
#include "kit/check_command.h"

#include <string>

#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/form_loader.h"

namespace kit {

namespace {

constexpr CommandHelp HELP = {
    .operands = "FORM",
    .about =
        "Checks the form's .SCR and .DEF and prints every problem, one line each, naming the\n"
        "file and the record: a .DEF that is empty or not a whole number of 90-byte records,\n"
        "more than 20 records, a field outside the screen (rows 1 to 24, columns 1 to 80) or\n"
        "of length below 1, a flag other than 0 or -1, two fields of a row that overlap or\n"
        "touch. A default value longer than its field, or one the field would refuse (not a\n"
        "number in a numeric field, a control code), is a warning. A sound form gives the line\n"
        "'FORM: N fields, no problems' and exit status 0, a form without a .DEF the line\n"
        "'FORM: no FORM.DEF beside FORM.SCR: the form has no fields' and status 0; else the\n"
        "status is 1. A field table beside them (FORM.fields.json) is checked too: every\n"
        "problem of an entry that matches a field, named by the entry and the key; an entry\n"
        "that matches no field, or a type that disagrees with the numeric flag, is a warning.\n",
};

}  // namespace

int checkCommand(int argc, char** argv) {
    const CommandLine line = readCommandLine(argc, argv, HELP, {});
    // Past this line operands[0] exists: HELP names one operand, so any other number has already
    // set finished.
    if (line.finished) return *line.finished;

    const FormRead read = readForm(line.operands[0]);
    if (!read.failure.empty()) {
        reportError(read.failure);
        return EXIT_BAD_DATA;
    }
    std::string out;
    for (const std::string& problem : read.problems) out += problem + "\n";
    for (const std::string& warning : read.warnings) out += warning + "\n";
    const std::size_t count = read.form.fields.size();
    // The closing line follows any warnings, as these do not make a form unsound.
    if (read.problems.empty() && count == 0) {
        // Only a missing .DEF gives no fields: an empty one is a problem.
        out += read.form.name + ": no " + read.form.baseName + ".DEF beside " + read.imageFile +
               ": the form has no fields\n";
    } else if (read.problems.empty()) {
        out += read.form.name + ": " + std::to_string(count) + (count == 1 ? " field" : " fields") +
               ", no problems\n";
    }
    const int written = writeOutput(out);
    // Problems decide the status even when the write succeeded; without them a failed write still
    // gives EXIT_BAD_DATA.
    return read.problems.empty() ? written : EXIT_BAD_DATA;
}

}  // namespace kit
