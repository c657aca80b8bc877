/*
 * Splits a subcommand's arguments into operands and options, and turns usage and output failures
 * into a message and an exit status. Parsing reports nothing itself: it keeps the first error in
 * the result and goes on, so a later --help is still seen. The caller has to look at help and
 * error before it uses the operands and options.
 */
#include "kit/command_line.h"

#include <unistd.h>

#include <cstring>

#include "console/posix_io.h"
#include "kit/diagnostics.h"

namespace kit {

namespace {

const OptionSpec* findOption(std::span<const OptionSpec> known, std::string_view name) {
    for (const OptionSpec& option : known) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

Arguments parseArguments(int argc, char** argv, std::span<const OptionSpec> known) {
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" and an empty argument are operands, as is everything after "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            arguments.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            arguments.help = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const bool isLong = argument.starts_with("--");
        // Only long options are split at "=": "--color=always" gives the name "--color", while
        // "-o=FILE" is looked up whole.
        const std::string_view name =
            isLong && equals != std::string_view::npos ? argument.substr(0, equals) : argument;
        const OptionSpec* option = findOption(known, name);
        if (option == nullptr) {
            if (arguments.error.empty()) arguments.error = "unknown option " + std::string(name);
            continue;
        }
        std::string value;
        // The name is shorter than the argument only when it was cut at "=", so equals is a valid
        // position here.
        if (name.size() < argument.size()) {
            if (!option->takesValue && arguments.error.empty()) {
                arguments.error = "option " + std::string(name) + " takes no value";
            }
            value = argument.substr(equals + 1);
        } else if (option->takesValue) {
            if (i + 1 >= argc) {
                if (arguments.error.empty()) {
                    arguments.error = "option " + std::string(name) + " needs a value";
                }
                continue;
            }
            // The next argument is taken whatever it looks like: in "-o --help" the value of -o is
            // "--help".
            value = argv[++i];
        }
        // An option given twice keeps its last value.
        arguments.options[std::string(name)] = value;
    }
    return arguments;
}

int usageError(std::string_view subcommand, std::string_view message) {
    reportError(message);
    reportError("try 'scrkit " + std::string(subcommand) + (subcommand.empty() ? "" : " ") +
                "--help'");
    return EXIT_USAGE;
}

std::optional<int> expectOperands(const Arguments& arguments, std::size_t count,
                                  std::string_view subcommand) {
    if (arguments.operands.size() == count) return std::nullopt;
    if (arguments.operands.size() < count) return usageError(subcommand, "missing operand");
    // operands[count] is the first one too many: with a count of 1 and the operands A B, B is
    // named.
    return usageError(subcommand, "unexpected operand " + arguments.operands[count]);
}

int writeOutput(std::string_view text) {
    if (const int error = console::writeAll(STDOUT_FILENO, text); error != 0) {
        reportError(std::string("standard output: ") + std::strerror(error));
        return EXIT_BAD_DATA;
    }
    return EXIT_OK;
}

}  // namespace kit
