#include "kit/fields_command.h"

#include "kit/command_line.h"
#include "kit/field_listing.h"
#include "kit/form_loader.h"

namespace kit {

namespace {

constexpr std::string_view HELP =
    "Usage: scrkit fields [--json | --csv] FORM\n"
    "\n"
    "Lists the form's fields in the order of its .DEF: number, row, column, length,\n"
    "numeric, necessary, label (the text on the screen that names the field) and default\n"
    "value, as an aligned table with a header line.\n"
    "\n"
    "  --json  one JSON array of objects\n"
    "  --csv   RFC 4180 CSV with the header n,row,col,length,numeric,necessary,label,default\n"
    "  --help  this text\n";

constexpr OptionSpec OPTIONS[] = {{"--json", false}, {"--csv", false}};

}  // namespace

int fieldsCommand(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv, OPTIONS);
    if (arguments.help) return writeOutput(HELP);
    if (!arguments.error.empty()) return usageError("fields", arguments.error);
    const bool json = arguments.options.count("--json") != 0;
    const bool csv = arguments.options.count("--csv") != 0;
    if (json && csv) return usageError("fields", "--json and --csv exclude each other");
    if (const auto status = expectOperands(arguments, 1, "fields")) return *status;

    const auto form = loadSoundForm(arguments.operands[0]);
    if (!form) return EXIT_BAD_DATA;
    if (json) return writeOutput(fieldsJson(form->fields));
    if (csv) return writeOutput(fieldsCsv(form->fields));
    return writeOutput(fieldsTable(form->fields));
}

}  // namespace kit
