// The command-line conventions of scrkit's subcommands: long options, --help, usage errors
// with status 2, and the output written to standard output.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_BAD_DATA = 1;  // bad data, or a file that cannot be read or written
inline constexpr int EXIT_USAGE = 2;

struct OptionSpec {
    std::string_view name;    // "--color", "--json", "-o"
    bool takesValue = false;  // "--color=always", "--color always", "-o FILE"
};

struct Arguments {
    std::vector<std::string> operands;           // in order
    std::map<std::string, std::string> options;  // by name as declared; "" for a flag
    bool help = false;                           // --help or -h was given
    std::string error;                           // a usage error, or empty
};

// Parses argv[1] to argv[argc - 1] of a subcommand (argv[0] is its name): options anywhere
// before "--", then operands. An option not among the known ones, or a value missing or not wanted,
// is an error.
Arguments parseArguments(int argc, char** argv, std::span<const OptionSpec> known);

// Writes "scrkit: " and the message, and a hint to the subcommand's help, to standard error;
// returns EXIT_USAGE.
int usageError(std::string_view subcommand, std::string_view message);

// The usage error of a wrong number of operands, or nothing when there are count of them.
std::optional<int> expectOperands(const Arguments& arguments, std::size_t count,
                                  std::string_view subcommand);

// Writes all of text to standard output. On a write error it says so on standard error and
// returns EXIT_BAD_DATA; else EXIT_OK.
int writeOutput(std::string_view text);

}  // namespace kit
