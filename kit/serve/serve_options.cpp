#include "kit/serve/serve_options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/ascii.h"
#include "kit/command_line.h"

namespace serve {

namespace {

constexpr std::string_view SUBCOMMAND = "serve";

constexpr std::string_view HELP =
    "Usage: scrkit serve [--listen ADDR:PORT] -o FILE [--format FORMAT] [--table NAME] FORM\n"
    "\n"
    "Serves the form as a web page for data entry: the screen as designed, an input over\n"
    "each field, a button that saves the record and a line for messages. A record sent\n"
    "from the page is checked as fill checks it, and as a browser need not: necessary\n"
    "fields filled, numeric ones holding a number, no text longer than its field, every\n"
    "character one of code page 437. A sound record is appended to FILE and flushed to\n"
    "disk before the page says \"Record N saved\"; a refused one comes back with the typed\n"
    "texts and each problem named beside its field.\n"
    "\n"
    "  --listen ADDR:PORT  where to serve: HOST:PORT, [IPv6]:PORT or :PORT (127.0.0.1);\n"
    "                      default 127.0.0.1:8080, port 0 a free one. An address other\n"
    "                      than a loopback one opens the form to the network\n"
    "  -o FILE             append the records to FILE\n"
    "  --format FORMAT     jsonl (JSON Lines), csv (RFC 4180, with a header line of\n"
    "                      labels when FILE is new or empty) or sqlite; by default the\n"
    "                      extension decides: .csv, .db, .sqlite, .sqlite3, else jsonl\n"
    "  --table NAME        the database table (default: the form's base name)\n"
    "  --help              this text\n"
    "\n"
    "Only / is served: GET and HEAD give the page, POST takes a record. Records that\n"
    "arrive together are written together, in one write and one flush to disk. SIGINT\n"
    "(Ctrl-C), SIGTERM or SIGHUP stops the server: the requests in flight are answered,\n"
    "then it says how many records it wrote.\n"
    "\n"
    "Exit status: 0 when stopped by one of those signals, 1 when the form, FILE or the\n"
    "address cannot be used, 2 usage.\n";

constexpr std::array<kit::OptionSpec, 4> OPTIONS = {
    {{"--listen", true}, {"-o", true}, {"--format", true}, {"--table", true}}};

// The format FILE's extension names, in either case.
OutputFormat formatOfName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    std::transform(name.begin(), name.end(), name.begin(), console::lowerAscii);
    const auto endsWith = [&name](std::string_view extension) { return name.ends_with(extension); };
    if (endsWith(".csv")) return OutputFormat::Csv;
    if (endsWith(".db") || endsWith(".sqlite") || endsWith(".sqlite3")) return OutputFormat::Sqlite;
    return OutputFormat::JsonLines;
}

std::optional<OutputFormat> namedFormat(std::string_view name) {
    if (name == "jsonl") return OutputFormat::JsonLines;
    if (name == "csv") return OutputFormat::Csv;
    if (name == "sqlite") return OutputFormat::Sqlite;
    return std::nullopt;
}

}  // namespace

std::optional<int> parseServeOptions(int argc, char** argv, ServeOptions& options) {
    const kit::Arguments arguments = kit::parseArguments(argc, argv, OPTIONS);
    if (arguments.help) return kit::writeOutput(HELP);
    if (!arguments.error.empty()) return kit::usageError(SUBCOMMAND, arguments.error);
    if (const auto status = kit::expectOperands(arguments, 1, SUBCOMMAND)) return *status;
    options.form = arguments.operands[0];

    const auto option = [&arguments](const std::string& name) -> std::optional<std::string> {
        const auto found = arguments.options.find(name);
        if (found == arguments.options.end()) return std::nullopt;
        return found->second;
    };
    const std::optional<std::string> output = option("-o");
    if (!output || output->empty()) return kit::usageError(SUBCOMMAND, "-o FILE is needed");
    options.output = *output;
    options.format = formatOfName(options.output);
    if (const auto format = option("--format")) {
        const std::optional<OutputFormat> named = namedFormat(*format);
        if (!named) {
            return kit::usageError(SUBCOMMAND,
                                   "--format " + *format + ": the formats are jsonl, csv, sqlite");
        }
        options.format = *named;
    }
    if (const auto table = option("--table")) {
        if (options.format != OutputFormat::Sqlite) {
            return kit::usageError(SUBCOMMAND, "--table names a table of an SQLite output");
        }
        options.table = *table;
    }
    std::string error;
    const auto listen =
        parseListenAddress(option("--listen").value_or(std::string(DEFAULT_LISTEN)), error);
    if (!listen) return kit::usageError(SUBCOMMAND, error);
    options.listen = *listen;
    return std::nullopt;
}

}  // namespace serve
