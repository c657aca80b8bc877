// scrkit: see, list, check, export, fill in, serve and make a designed form outside the
// designer.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/posix_io.h"
#include "kit/check_command.h"
#include "kit/cli/command_line.h"
#include "kit/define_command.h"
#include "kit/export/export_formats.h"
#include "kit/export_command.h"
#include "kit/fields_command.h"
#include "kit/fill_command.h"
#include "kit/make_command.h"
#include "kit/records_command.h"
#include "kit/serve_command.h"
#include "kit/show_command.h"
#include "toolkit_version.h"

namespace {

using Command = int (*)(int argc, char** argv);

struct Subcommand {
    std::string_view name;  // the one place of the name: its help and usage errors take it
    Command run;            // called with argv[0] the subcommand's name
    std::string summary;
};

// Adding a subcommand is one line here (and the include of its header); its options, help
// and usage errors are in its own file (see kit/cli/command_line.h).
const Subcommand SUBCOMMANDS[] = {
    {"show", kit::showCommand, "write the screen to standard output, in colour on a terminal"},
    {"fields", kit::fieldsCommand, "list the fields: a table, --json or --csv"},
    {"check", kit::checkCommand, "check that the .SCR and .DEF are sound"},
    {"export", kit::exportCommand, "write the form as " + kit::exportFormatList(" or ")},
    {"fill", kit::fillCommand,
     "key records into the form; JSON Lines, CSV, SQLite or PostgreSQL out"},
    {"make", kit::makeCommand, "make the form's .SCR (and .DEF) from text or ANSI art"},
    {"define", kit::defineCommand, "write the form's .DEF from a table as fields prints it"},
    {"serve", kit::serveCommand, "serve the form as a web page that keys records in"},
    {"records", kit::recordsCommand, "print, find and count the records of a file or database"},
};

constexpr std::string_view VERSION_LINE = "scrkit " TOOLKIT_VERSION "\n";

std::string programHelp() {
    std::string text =
        "Usage: scrkit COMMAND [OPTIONS] FORM ...\n"
        "       scrkit help [COMMAND] | --help | --version\n"
        "\n"
        "See, read, export, fill in and serve a form designed with kovrix, or make one\n"
        "from a drawing: the screen image FORM.SCR and its field definitions FORM.DEF,\n"
        "found beside each other whatever the case of their letters. FORM, form.scr and\n"
        "sub/FORM.DEF name the forms FORM and sub/FORM.\n"
        "\n"
        "Commands:\n";
    std::size_t width = 0;
    for (const Subcommand& subcommand : SUBCOMMANDS) {
        width = std::max(width, subcommand.name.size());
    }
    for (const Subcommand& subcommand : SUBCOMMANDS) {
        text += kit::helpLine(subcommand.name, width, subcommand.summary);
    }
    text +=
        "\n"
        "'scrkit help COMMAND' or 'scrkit COMMAND --help' describes a command.\n"
        "Exit status: 0 success, 1 bad data or a file that cannot be read or written,\n"
        "2 usage error.\n";
    return text;
}

const Subcommand* findSubcommand(std::string_view name) {
    for (const Subcommand& subcommand : SUBCOMMANDS) {
        if (subcommand.name == name) return &subcommand;
    }
    return nullptr;
}

// "scrkit help" is "scrkit --help"; "scrkit help COMMAND" is "scrkit COMMAND --help".
int help(int argc, char** argv) {
    // "scrkit help help" is the program's help too.
    if (argc == 2 || (argc == 3 && std::string_view(argv[2]) == "help")) {
        return kit::writeOutput(programHelp());
    }
    if (argc > 3) return kit::usageError("", "unexpected operand " + std::string(argv[3]));
    const Subcommand* subcommand = findSubcommand(argv[2]);
    if (subcommand == nullptr) {
        return kit::usageError("", "unknown command " + std::string(argv[2]));
    }
    char helpOption[] = "--help";
    std::array<char*, 3> arguments = {argv[2], helpOption, nullptr};
    return subcommand->run(2, arguments.data());
}

}  // namespace

int main(int argc, char** argv) {
    // As in the other programs: no file opened later may take a closed standard stream's place.
    console::openClosedStandardDescriptors();
    if (argc < 2) return kit::usageError("", "missing command");
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") return kit::writeOutput(programHelp());
    if (first == "--version") return kit::writeOutput(VERSION_LINE);
    if (first == "help") return help(argc, argv);
    if (const Subcommand* subcommand = findSubcommand(first)) {
        return subcommand->run(argc - 1, argv + 1);
    }
    if (first.starts_with("-")) return kit::usageError("", "unknown option " + std::string(first));
    return kit::usageError("", "unknown command " + std::string(first));
}
