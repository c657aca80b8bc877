// The option parser of scrkit's subcommands: each spelling of an option, "--", the usage
// errors, and the help made from an option table.

#include "kit/cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::flag;
using kit::withOptionalValue;
using kit::withRepeatedValue;
using kit::withValue;

// The order counts: the error for a wrong value lists the choices as they stand here, "auto,
// always or never".
constexpr std::string_view COLOR_WHEN[] = {"auto", "always", "never"};

// What parsing gave, in short: "color=auto o=FILE name=Bo json [A B]", or the error.
std::string parsed(const std::vector<std::string_view>& arguments) {
    // The variables are local, so each case starts with nothing given and no value carries over
    // from the case before.
    std::optional<std::string> color;
    std::optional<std::string> output;
    std::optional<std::string> name;
    bool json = false;
    std::vector<std::string> finds;
    const kit::Option options[] = {
        withOptionalValue("--color", "WHEN", "auto", color, "when", COLOR_WHEN),
        withValue("-o", "FILE", output, "the file"),
        withValue("-n, --name", "NAME", name, "the name"),
        flag("--json", json, "JSON"),
        withRepeatedValue("--find", "WHAT", finds, "each criterion"),
    };
    const kit::ParsedArguments result = kit::parseArguments(arguments, options);
    // An error hides whatever the other options set, so a case expecting an error checks the
    // message alone.
    if (!result.error.empty()) return result.error;
    std::string text;
    // The parts come in this fixed order, not in that of the arguments: "A --json B" reads "json
    // [A B]".
    if (color) text += "color=" + *color + " ";
    if (output) text += "o=" + *output + " ";
    if (name) text += "name=" + *name + " ";
    if (json) text += "json ";
    for (const std::string& find : finds) text += "find=" + find + " ";
    text += "[";
    for (const std::string& operand : result.operands) {
        text += (text.back() == '[' ? "" : " ") + operand;
    }
    return text + "]";
}

// Most pairs of cases differ in one detail of spelling. "--color never" leaves "never" as an
// operand because an optional value must be attached, while "--name -o" takes the next argument as
// its value. With both "--colour=always" and "--xml" unknown, only the first is reported, and
// without its value.
TEST(OptionParser, EverySpellingAndEveryError) {
    const struct {
        std::vector<std::string_view> arguments;
        std::string result;
    } cases[] = {
        {{"--name=Bo", "A"}, "name=Bo [A]"},
        {{"--name", "Bo", "A"}, "name=Bo [A]"},
        {{"-nBo", "A"}, "name=Bo [A]"},
        {{"-o", "out.txt", "A"}, "o=out.txt [A]"},
        {{"-oout.txt", "A"}, "o=out.txt [A]"},
        {{"--name", "-o"}, "name=-o []"},
        {{"-o", "a", "-o", "b"}, "o=b []"},
        {{"--find", "a=1", "--find=b=", "A"}, "find=a=1 find=b= [A]"},
        {{"--find"}, "option --find needs a value"},
        {{"A", "--json", "B"}, "json [A B]"},
        {{"--", "--json", "-"}, "[--json -]"},
        {{"--color", "A"}, "color=auto [A]"},
        {{"--color=never", "A"}, "color=never [A]"},
        {{"--color", "never"}, "color=auto [never]"},
        {{"--color=blue"}, "--color takes auto, always or never, not 'blue'"},
        {{"--jso"}, "unknown option --jso"},
        {{"--colour=always", "--xml"}, "unknown option --colour"},
        {{"-x1"}, "unknown option -x1"},
        {{"A", "--name"}, "option --name needs a value"},
        {{"-o"}, "option -o needs a value"},
        {{"--json=yes"}, "option --json takes no value"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsed(c.arguments), c.result) << c.arguments[0];
    }
}

TEST(OptionParser, HelpComesFromTheTable) {
    std::optional<std::string> color;
    std::optional<std::string> output;
    std::optional<std::string> name;
    bool json = false;
    const kit::Option options[] = {
        withOptionalValue("--color", "WHEN", "auto", color, "auto, always or never"),
        withValue("-o", "FILE", output,
                  "append each record to FILE when it is submitted, and flush it to the disk"),
        withValue("-n, --name", "NAME", name, "the name"),
        flag("--json", json, "JSON"),
    };
    // The widest term, "-n, --name=NAME", has 15 characters, so each help text begins after 19.
    // The text of "-o" up to "flush it" has 61, which fills the line to exactly 80; "to" would
    // make it 83 and so wraps. This pins the limit as 80 inclusive.
    EXPECT_EQ(kit::commandHelpText("try", {.operands = "FORM", .about = "Tries.\n"}, options),
              "Usage: scrkit try [--color[=WHEN]] [-o FILE] [--name=NAME] [--json] FORM\n"
              "\n"
              "Tries.\n"
              "\n"
              "  --color[=WHEN]   auto, always or never\n"
              "  -o FILE          append each record to FILE when it is submitted, and flush it\n"
              "                   to the disk\n"
              "  -n, --name=NAME  the name\n"
              "  --json           JSON\n"
              "  -h, --help       this text\n");
}

// A name in brackets is an operand that may be left out; more is still an error.
TEST(OptionParser, BracketedOperandMayBeLeftOut) {
    // One name is required and one is in brackets, so one or two operands pass, while none or
    // three end in a usage error. The first string of each case stands for argv[0].
    const struct {
        std::vector<std::string> arguments;
        std::optional<int> finished;
    } cases[] = {
        {{"define"}, kit::EXIT_USAGE},
        {{"define", "FORM"}, std::nullopt},
        {{"define", "FORM", "t.csv"}, std::nullopt},
        {{"define", "FORM", "t.csv", "x"}, kit::EXIT_USAGE},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        // The cast only fits the char** parameter: readCommandLine reads the strings and does not
        // write to them. The pointers stay valid because cases outlives argv.
        for (const std::string& argument : c.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        const kit::CommandLine line = kit::readCommandLine(
            static_cast<int>(argv.size()), argv.data(), {.operands = "FORM [TABLE]"}, {});
        EXPECT_EQ(line.finished, c.finished) << c.arguments.size();
        if (!line.finished) {
            // The 1 is the subcommand's name, which is not among the operands.
            EXPECT_EQ(line.operands.size() + 1, c.arguments.size());
        }
    }
}

}  // namespace
