/*
 * Parses a subcommand's arguments against a table of options and makes its help and usage errors
 * from the same table. Each table row points at a variable of the caller, which parsing writes
 * through, so those variables must outlive the parse. readCommandLine ties the parts together: it
 * adds the help option, parses, checks the number of operands and sets an exit status when the
 * command has nothing left to do. The parser itself prints nothing; it hands back its first error
 * as text.
 */
#include "kit/cli/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "console/posix_io.h"
#include "kit/cli/diagnostics.h"

namespace kit {

namespace {

// Help lines wrap at this width.
constexpr std::size_t HELP_WIDTH = 80;

// The option every subcommand has.
Option helpOption(bool& asked) {
    return flag("-h, --help", asked, "this text");
}

// Whether name ("-o", "--color") is one of the option's names.
bool hasName(const Option& option, std::string_view name) {
    // Compares one whole name per round. Without a comma, substr takes the rest of the list, so
    // the last name is tested before the loop gives up.
    std::string_view names = option.names;
    while (true) {
        const std::size_t comma = names.find(", ");
        if (names.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) return false;
        names.remove_prefix(comma + 2);
    }
}

// The result points into the caller's table, so it is valid only as long as that table; the first
// matching row wins.
const Option* findOption(std::span<const Option> options, std::string_view name) {
    for (const Option& option : options) {
        if (hasName(option, name)) return &option;
    }
    return nullptr;
}

// The error of a value the option does not take, or empty.
std::string choiceError(const Option& option, std::string_view name, std::string_view value) {
    if (option.choices.empty() ||
        std::find(option.choices.begin(), option.choices.end(), value) != option.choices.end()) {
        return {};
    }
    return std::string(name) + " takes " + joinedWords(option.choices, " or ") + ", not '" +
           std::string(value) + "'";
}

// The last of "-h, --help": the name the usage line shows.
std::string_view lastName(std::string_view names) {
    const std::size_t comma = names.rfind(", ");
    return comma == std::string_view::npos ? names : names.substr(comma + 2);
}

// The value as the help writes it after the last name: " FILE", "=FILE", "[=WHEN]".
std::string valueAfter(const Option& option) {
    // The last name decides the form, since it is the one the value is written after: "-n, --name"
    // gives "=NAME", "-o" gives " FILE".
    const bool isLong = lastName(option.names).starts_with("--");
    const std::string value(option.valueName);
    switch (option.value) {
        case OptionValue::None:
            return {};
        case OptionValue::Needed:
            return (isLong ? "=" : " ") + value;
        case OptionValue::Optional:
            return (isLong ? "[=" : "[") + value + "]";
    }
    return {};
}

// The names and the value as the option lines show them: "-o FILE", "-h, --help".
std::string shownNames(const Option& option) {
    return std::string(option.names) + valueAfter(option);
}

// The option as the usage line shows it: "[--color[=WHEN]]".
std::string synopsisOf(const Option& option) {
    return "[" + std::string(lastName(option.names)) + valueAfter(option) + "]";
}

// How many operands "FORM OUTPUT" or "FORM [TABLE]" takes: the names, less those in brackets
// at the least.
struct OperandCount {
    std::size_t least = 0;
    std::size_t most = 0;
};

// Counts blanks and opening brackets, so names must be separated by exactly one blank. "FORM
// [TABLE]" has one of each: at most 2 operands, at least 1.
OperandCount operandCount(std::string_view operands) {
    if (operands.empty()) return {};
    const auto most =
        1 + static_cast<std::size_t>(std::count(operands.begin(), operands.end(), ' '));
    const auto optional =
        static_cast<std::size_t>(std::count(operands.begin(), operands.end(), '['));
    return {most - optional, most};
}

}  // namespace

Option flag(std::string_view names, bool& given, std::string_view help) {
    Option option;
    option.names = names;
    option.help = help;
    option.given = &given;
    return option;
}

Option withValue(std::string_view names, std::string_view valueName,
                 std::optional<std::string>& value, std::string_view help,
                 std::span<const std::string_view> choices) {
    Option option;
    option.names = names;
    option.value = OptionValue::Needed;
    option.valueName = valueName;
    option.help = help;
    option.text = &value;
    option.choices = choices;
    return option;
}

Option withRepeatedValue(std::string_view names, std::string_view valueName,
                         std::vector<std::string>& values, std::string_view help) {
    Option option;
    option.names = names;
    option.value = OptionValue::Needed;
    option.valueName = valueName;
    option.help = help;
    option.texts = &values;
    return option;
}

Option withOptionalValue(std::string_view names, std::string_view valueName,
                         std::string_view bareValue, std::optional<std::string>& value,
                         std::string_view help, std::span<const std::string_view> choices) {
    // Differs from a needed value only in the two fields set below; text and choices are filled in
    // the same way.
    Option option = withValue(names, valueName, value, help, choices);
    option.value = OptionValue::Optional;
    option.bareValue = bareValue;
    return option;
}

ParsedArguments parseArguments(std::span<const std::string_view> arguments,
                               std::span<const Option> options) {
    ParsedArguments parsed;
    // Keeps the first error only; later ones are dropped while the loop goes on.
    const auto fail = [&parsed](std::string error) {
        if (parsed.error.empty()) parsed.error = std::move(error);
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" is shorter than 2 and so an operand, as is everything after "--", whatever it
        // begins with.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" or "-xvalue": the name, and the value written in the same argument.
        const bool isLong = argument.starts_with("--");
        // A long name ends at the first '=', so "--find=b=" has the value "b="; a short one is
        // always two characters. Without '=' this is npos, and name becomes the whole argument.
        const std::size_t nameEnd = isLong ? argument.find('=') : 2;
        const std::string_view name = argument.substr(0, nameEnd);
        // True for "--name=" as well, which gives an empty value rather than a missing one.
        const bool attached = name.size() < argument.size();
        const std::string_view attachedValue =
            attached ? argument.substr(nameEnd + (isLong ? 1 : 0)) : std::string_view{};

        const Option* option = findOption(options, name);
        if (option == nullptr) {
            fail("unknown option " + std::string(isLong ? name : argument));
            continue;
        }
        if (option->value == OptionValue::None) {
            if (attached) {
                fail("option " + std::string(name) + " takes no value");
            } else {
                *option->given = true;
            }
            continue;
        }
        std::string_view value = attachedValue;
        if (!attached && option->value == OptionValue::Optional) value = option->bareValue;
        if (!attached && option->value == OptionValue::Needed) {
            if (i + 1 == arguments.size()) {
                fail("option " + std::string(name) + " needs a value");
                continue;
            }
            // The next argument is taken whatever it looks like, so "--name -o" sets the name to
            // "-o". Advancing i keeps it from being parsed again.
            value = arguments[++i];
        }
        // A bare value passes through this check too, so it has to be among the choices when there
        // are any.
        if (std::string error = choiceError(*option, name, value); !error.empty()) {
            fail(std::move(error));
            continue;
        }
        // A row made by withRepeatedValue has only texts set, the other rows with a value only
        // text. Assigning to text replaces an earlier value, which is why the last one counts.
        if (option->texts != nullptr) {
            option->texts->emplace_back(value);
        } else {
            *option->text = std::string(value);
        }
    }
    return parsed;
}

std::string commandHelpText(std::string_view name, const CommandHelp& help,
                            std::span<const Option> options) {
    // The help row needs a variable to refer to, though nothing is parsed here. It is added to
    // lines alone, so the usage line, made from options, leaves it out.
    bool unused = false;
    std::vector<Option> lines(options.begin(), options.end());
    lines.push_back(helpOption(unused));

    std::string text = "Usage: scrkit " + std::string(name);
    for (const Option& option : options) text += " " + synopsisOf(option);
    if (!help.operands.empty()) text += " " + std::string(help.operands);
    text += "\n\n";
    if (!help.about.empty()) text += std::string(help.about) + "\n";
    std::size_t width = 0;
    // The widest term sets the column for all rows, so it must be known before the first line is
    // made.
    for (const Option& option : lines) width = std::max(width, shownNames(option).size());
    for (const Option& option : lines) text += helpLine(shownNames(option), width, option.help);
    if (!help.notes.empty()) text += "\n" + std::string(help.notes);
    return text;
}

CommandLine readCommandLine(int argc, char** argv, const CommandHelp& help,
                            std::span<const Option> options) {
    CommandLine line;
    line.name = argv[0];
    bool helpAsked = false;
    std::vector<Option> all(options.begin(), options.end());
    all.push_back(helpOption(helpAsked));
    // Starts after the subcommand's name, so argc must be at least 1. The views point into argv,
    // as does line.name.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    ParsedArguments parsed = parseArguments(arguments, all);
    const OperandCount count = operandCount(help.operands);
    // Help comes before the errors, so a command line with both a wrong option and --help still
    // shows the help and not the error.
    if (helpAsked) {
        line.finished = writeOutput(commandHelpText(line.name, help, options));
    } else if (!parsed.error.empty()) {
        line.finished = usageError(line.name, parsed.error);
    } else if (parsed.operands.size() < count.least) {
        line.finished = usageError(line.name, "missing operand");
    } else if (parsed.operands.size() > count.most) {
        // The index count.most is that of the first operand too many; it exists because the size
        // is greater.
        line.finished = usageError(line.name, "unexpected operand " + parsed.operands[count.most]);
    }
    // Moved only now, as the message above still reads parsed.operands.
    line.operands = std::move(parsed.operands);
    return line;
}

std::string helpLine(std::string_view term, std::size_t width, std::string_view text) {
    std::string line = "  " + std::string(term);
    // Two blanks before the term and two after the padded column: with width 15 the text begins
    // after 19 characters. A term wider than width pushes its own text to the right instead of
    // being cut.
    line.resize(std::max(line.size(), 2 + width) + 2, ' ');
    const std::size_t indent = line.size();
    std::size_t lineStart = 0;
    bool firstWord = true;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        // line may hold several lines by now, so the length is measured from lineStart; the 1 is
        // the blank before the word. The first word never wraps, and a word too long for a line is
        // left whole.
        if (!firstWord && line.size() - lineStart + 1 + word.size() > HELP_WIDTH) {
            line += "\n";
            lineStart = line.size();
            line.append(indent, ' ');
        } else if (!firstWord) {
            line += ' ';
        }
        line += word;
        firstWord = false;
    }
    return line + "\n";
}

int usageError(std::string_view subcommand, std::string_view message) {
    reportError(message);
    reportError("try 'scrkit " + std::string(subcommand) + (subcommand.empty() ? "" : " ") +
                "--help'");
    return EXIT_USAGE;
}

std::string joinedWords(std::span<const std::string_view> words, std::string_view lastSeparator) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Only the gap before the last word gets lastSeparator; a single word gets no separator at
        // all.
        if (i > 0) joined += i + 1 == words.size() ? lastSeparator : ", ";
        joined += words[i];
    }
    return joined;
}

int writeOutput(std::string_view text) {
    // writeAll gives 0 on success and otherwise an error number that strerror can put into words.
    if (const int error = console::writeAll(STDOUT_FILENO, text); error != 0) {
        reportError(std::string("standard output: ") + std::strerror(error));
        return EXIT_BAD_DATA;
    }
    return EXIT_OK;
}

}  // namespace kit
