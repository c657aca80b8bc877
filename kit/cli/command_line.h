// The command line of scrkit's subcommands: one table of options for each, tying every
// option to its variable and its line of help; the help, the usage errors (status 2) and the
// operand count made from it once; and the output written to standard output.
//
// A subcommand is one row in the table of kit/main.cpp, {"name", kit::nameCommand, "its
// summary"}, and a file of its own, kit/name_command.cpp (nameCommand declared in
// kit/name_command.h), shaped like show_command.cpp:
//
//     constexpr CommandHelp HELP = {.operands = "FORM", .about = "Does this to FORM.\n"};
//
//     int nameCommand(int argc, char** argv) {  // argv[0] is the name of main.cpp's row
//         bool quiet = false;
//         std::optional<std::string> output;
//         const Option options[] = {
//             flag("-q, --quiet", quiet, "say nothing"),
//             withValue("-o", "FILE", output, "write to FILE"),
//         };
//         const CommandLine line = readCommandLine(argc, argv, HELP, options);
//         if (line.finished) return *line.finished;  // help written, or a usage error
//         ... line.operands[0], quiet, output ...
//     }
//
// A new option is one row of the table and the variable it sets: the row is the only place
// of its name, and the usage line, the option lines of the help and the usage errors are
// made from it; the code reads the variable, so a misspelt name does not compile. A usage
// error the table cannot state (two options that exclude each other) is reported after
// readCommandLine with usageError(line.name, message).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_BAD_DATA = 1;  // bad data, or a file that cannot be read or written
inline constexpr int EXIT_USAGE = 2;

// Whether an option takes a value after its name.
enum class OptionValue : std::uint8_t {
    None,      // a flag: "--json"; "--json=x" is an error
    Needed,    // "--name=V", "--name V", "-xV" or "-x V"
    Optional,  // only "--name=V" or "-xV"; the name alone gives the option's bare value
};

// One row of a subcommand's option table. Made by flag, withValue or withOptionalValue.
struct Option {
    std::string_view names;  // "--color", "-o" or "-h, --help": as the help shows them
    OptionValue value = OptionValue::None;
    std::string_view valueName;                  // "FILE", "WHEN": the value's name in the help
    std::string_view help;                       // its line in the help, after the names
    bool* given = nullptr;                       // a flag's variable: true once it is given
    std::optional<std::string>* text = nullptr;  // the variable of an option with a value
    std::vector<std::string>* texts = nullptr;   // instead, every value of a repeated one
    std::string_view bareValue;  // the value of an Optional one given without a value
    std::span<const std::string_view> choices;  // the values it takes; empty for any value
};

// A flag: given becomes true when one of names is given.
Option flag(std::string_view names, bool& given, std::string_view help);

// An option that needs a value, kept in value (the last one given counts); choices, when
// not empty, are the only values it takes.
Option withValue(std::string_view names, std::string_view valueName,
                 std::optional<std::string>& value, std::string_view help,
                 std::span<const std::string_view> choices = {});

// An option that needs a value and may be given again: each value is added to values.
Option withRepeatedValue(std::string_view names, std::string_view valueName,
                         std::vector<std::string>& values, std::string_view help);

// An option whose value may be left out, and then is bareValue: "--color" as
// "--color=auto". A value is taken only in the same argument ("--color=never", "-cnever"),
// so the argument after it stays an operand.
Option withOptionalValue(std::string_view names, std::string_view valueName,
                         std::string_view bareValue, std::optional<std::string>& value,
                         std::string_view help, std::span<const std::string_view> choices = {});

// The operands and the first usage error of a subcommand's arguments (argv[1] on).
struct ParsedArguments {
    std::vector<std::string> operands;  // in order
    std::string error;                  // "unknown option --colour", ...; empty when none
};

// Sets the variables of the options given and collects the operands. Options may come
// anywhere before "--"; only whole names are taken ("--col" is not "--color"); "-" is an
// operand. Parsing goes on after an error, so that a later --help is still seen.
ParsedArguments parseArguments(std::span<const std::string_view> arguments,
                               std::span<const Option> options);

// What a subcommand's help says beside its options.
struct CommandHelp {
    // "FORM", "FORM OUTPUT": each name one operand the command needs, no more, no fewer; a
    // name in brackets at the end ("FORM [TABLE]") one it may be given
    std::string_view operands = {};
    std::string_view about = {};  // what it does: the paragraphs after the usage line
    std::string_view notes = {};  // a paragraph after the option lines, or empty
};

// The subcommand's help: "Usage: scrkit NAME [OPTIONS...] OPERANDS", about, the option
// lines (names and value, aligned, then their help), notes.
std::string commandHelpText(std::string_view name, const CommandHelp& help,
                            std::span<const Option> options);

// One line of a two-column help: "  ", the term padded to width, two blanks and the text,
// its words wrapped at 80 columns under its first word.
std::string helpLine(std::string_view term, std::size_t width, std::string_view text);

// A subcommand's command line once read.
struct CommandLine {
    std::string_view name;              // argv[0]: the subcommand's name
    std::vector<std::string> operands;  // as many as the help names (the optional ones may lack)
    std::optional<int> finished;        // the exit status when the command is done already
};

// The prologue of every subcommand: parses argv[1] to argv[argc - 1] with options and
// "-h, --help"; writes the help when it is asked for; else reports the first usage error,
// or a missing or unexpected operand. finished is set in each of these cases.
CommandLine readCommandLine(int argc, char** argv, const CommandHelp& help,
                            std::span<const Option> options);

// Writes "scrkit: " and the message, and a hint to the subcommand's help ("try 'scrkit
// NAME --help'"; the program's help when subcommand is empty), to standard error; returns
// EXIT_USAGE.
int usageError(std::string_view subcommand, std::string_view message);

// The words joined with ", ", the last two with lastSeparator: "a, b or c".
std::string joinedWords(std::span<const std::string_view> words, std::string_view lastSeparator);

// Writes all of text to standard output. On a write error it says so on standard error and
// returns EXIT_BAD_DATA; else EXIT_OK.
int writeOutput(std::string_view text);

}  // namespace kit
