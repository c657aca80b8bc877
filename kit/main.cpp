// scrkit: see, list, check, export, fill in and serve a designed form outside the designer.
#include <cstdio>
#include <string_view>

#include "console/posix_io.h"
#include "kit/check_command.h"
#include "kit/command_line.h"
#include "kit/export_command.h"
#include "kit/fields_command.h"
#include "kit/fill_command.h"
#include "kit/serve_command.h"
#include "kit/show_command.h"

namespace {

using Command = int (*)(int argc, char** argv);

struct Subcommand {
    std::string_view name;
    Command run;  // called with argv[0] the subcommand's name
    std::string_view summary;
};

// Adding a subcommand is one line here (and the include of its header).
constexpr Subcommand SUBCOMMANDS[] = {
    {"show", kit::showCommand, "write the screen to standard output, in colour on a terminal"},
    {"fields", kit::fieldsCommand, "list the fields: a table, --json or --csv"},
    {"check", kit::checkCommand, "check that the .SCR and .DEF are sound"},
    {"export", kit::exportCommand, "write the form as .png, .html, .txt or .bin"},
    {"fill", kit::fillCommand, "key records into the form; JSON Lines or CSV out"},
    {"serve", kit::serveCommand, "serve the form as a web page that keys records in"},
};

constexpr std::string_view VERSION_LINE = "scrkit " SCRKIT_VERSION "\n";

std::string programHelp() {
    std::string text =
        "Usage: scrkit COMMAND [OPTIONS] FORM ...\n"
        "       scrkit --help | --version\n"
        "\n"
        "See, read and export a form designed with kovrix: the screen image FORM.SCR and\n"
        "its field definitions FORM.DEF, found beside each other whatever the case of\n"
        "their letters. FORM, form.scr and sub/FORM.DEF name the forms FORM and sub/FORM.\n"
        "\n"
        "Commands:\n";
    for (const Subcommand& subcommand : SUBCOMMANDS) {
        std::string line = "  " + std::string(subcommand.name);
        line.resize(10, ' ');
        text += line + std::string(subcommand.summary) + "\n";
    }
    text +=
        "\n"
        "'scrkit COMMAND --help' describes a command. Exit status: 0 success, 1 bad data or\n"
        "a file that cannot be read or written, 2 usage error.\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // As in the other programs: no file opened later may take a closed standard stream's place.
    console::openClosedStandardDescriptors();
    if (argc < 2) return kit::usageError("", "missing command");
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") return kit::writeOutput(programHelp());
    if (first == "--version") return kit::writeOutput(VERSION_LINE);
    for (const Subcommand& subcommand : SUBCOMMANDS) {
        if (subcommand.name != first) continue;
        return subcommand.run(argc - 1, argv + 1);
    }
    if (first.starts_with("-")) return kit::usageError("", "unknown option " + std::string(first));
    return kit::usageError("", "unknown command " + std::string(first));
}
