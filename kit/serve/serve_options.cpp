/*
 * Reads the server's command line into its options, and holds the help text. Option values land
 * first in local optionals, or directly in options for the output choice and the QR flag, and are
 * checked after the whole line has been read. The first check that fails ends the parsing with a
 * usage error. An empty result means the server may start; a number is the status to exit with.
 */
#include "kit/serve/serve_options.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cli/command_line.h"

namespace serve {

namespace {

// Adjacent literals join into one string, so the line breaks of the printed help are the "\n" in
// the text and must be kept when a line is reworded.
constexpr kit::CommandHelp HELP = {
    .operands = "FORM",
    .about =
        "Serves the form as a web page for data entry: the screen as designed, an input over\n"
        "each field, a button that saves the record and a line for messages; on a phone, the\n"
        "fields' labels and inputs in one column. A record sent from the page is checked as\n"
        "fill checks it, and as a browser need not: necessary fields filled, numeric ones\n"
        "holding a number, no text longer than its field, every character one of code page\n"
        "437. A sound record is appended to FILE and flushed to disk before the page says\n"
        "\"Record N saved\" (N its number in FILE, a CSV header not counted, or its row id in a\n"
        "database); a refused one comes back with the typed texts, a summary of its problems\n"
        "and each problem named beside its field.\n",
    .notes =
        "Served on an address other than a loopback one, with standard error a terminal, the\n"
        "addresses a phone on the network opens are printed under the start line, each with\n"
        "its QR code. Over a network other than this machine's, serve with --tls-cert and\n"
        "--tls-key, or the records travel unencrypted.\n"
        "\n"
        "Only / and /form.js are served: GET and HEAD give the page and its script, POST of /\n"
        "takes a record. Records that arrive together are written together, in one write and\n"
        "one flush to disk. Each page carries a fresh submission token, which a database keeps\n"
        "(its column submission_token): a record sent again with it is not written twice, and\n"
        "is answered with the first one's number; a JSON Lines or CSV FILE cannot tell.\n"
        "SIGINT (Ctrl-C), SIGTERM or SIGHUP stops the server: the requests in flight are\n"
        "answered, then it says how many records it wrote.\n"
        "\n"
        "Exit status: 0 when stopped by one of those signals, 1 when the form, FILE or the\n"
        "address cannot be used, 2 usage.\n",
};

}  // namespace

// On a usage error options may already be partly filled, the form for instance, so a caller should
// use it only when nothing is returned.
std::optional<int> parseServeOptions(int argc, char** argv, ServeOptions& options) {
    // Optionals tell an option that was not given from one given with an empty value, which the
    // pairing and number checks below need.
    std::optional<std::string> listen;
    std::optional<std::string> tlsCertificate;
    std::optional<std::string> tlsKey;
    std::optional<std::string> maxConnections;
    std::optional<std::string> publicOrigin;
    kit::OutputChoice& output = options.output;
    // These rows are bound to options.output, so reading the line fills it without a copying step.
    // They are spliced into the table one by one to stand right after --listen.
    const auto outputRows = kit::outputOptionRows(output);
    const kit::Option optionTable[] = {
        kit::withValue("--listen", "ADDR:PORT", listen,
                       "where to serve: HOST:PORT, [IPv6]:PORT or :PORT (127.0.0.1); default "
                       "127.0.0.1:8080, port 0 a free one. An address other than a loopback "
                       "one opens the form to the network"),
        outputRows[0],
        outputRows[1],
        outputRows[2],
        outputRows[3],
        kit::flag("--no-qr", options.noQr,
                  "print the addresses a phone opens without their QR codes"),
        kit::withValue("--tls-cert", "FILE", tlsCertificate,
                       "serve HTTPS (TLS 1.2 or later) with the certificate chain in FILE (PEM)"),
        kit::withValue("--tls-key", "FILE", tlsKey,
                       "the private key of --tls-cert (PEM), a file only its owner can read"),
        kit::withValue("--max-connections", "N", maxConnections,
                       "the connections served at once (default 4096); a further one is "
                       "answered 503"),
        kit::withValue("--public-origin", "URL", publicOrigin,
                       "the address a reverse proxy serves the form at (https://forms.example.org):"
                       " its Host and Origin are taken besides the listening address's"),
    };
    // The program is scrkit-serve; its help and messages speak of the subcommand.
    std::vector<char*> arguments(argv, argv + argc);
    // A named string, not a literal, because the argument array holds pointers to writable
    // characters; it must live until the line has been read.
    std::string name = "serve";
    if (!arguments.empty()) arguments[0] = name.data();
    const kit::CommandLine line = kit::readCommandLine(static_cast<int>(arguments.size()),
                                                       arguments.data(), HELP, optionTable);
    // Must come before the operand is used: a line that already settled the outcome need not hold
    // one.
    if (line.finished) return *line.finished;
    options.form = line.operands[0];
    // An empty file name counts as no file.
    if (!output.path || output.path->empty()) {
        return kit::usageError(line.name, "-o FILE is needed");
    }
    if (const kit::Failure error = kit::outputChoiceError(output)) {
        return kit::usageError(line.name, *error);
    }
    // The two presence flags differ exactly when one option was given without the other; both or
    // neither pass.
    if (tlsCertificate.has_value() != tlsKey.has_value()) {
        return kit::usageError(line.name, "--tls-cert and --tls-key go together");
    }
    options.tlsCertificate = tlsCertificate.value_or("");
    options.tlsKey = tlsKey.value_or("");
    if (maxConnections) {
        const std::string& n = *maxConnections;
        // Refusing a leading zero rules out both "0" and "007". Seven digits are enough for
        // 1000000 and keep the value at 9999999 or less, so stoul below cannot throw for a value
        // out of range.
        const bool number = !n.empty() && n.size() <= 7 && n[0] != '0' &&
                            std::ranges::all_of(n, [](char c) { return c >= '0' && c <= '9'; });
        // stoul runs only on text that passed the digit test, since it would throw on letters.
        // "1000001" passes that test and is refused here.
        if (!number || std::stoul(n) > 1000000) {
            return kit::usageError(line.name,
                                   "--max-connections " + n + ": a number from 1 to 1000000");
        }
        // Without the option the field keeps the value the caller's options came with.
        options.maxConnections = std::stoul(n);
    }
    std::string error;
    if (publicOrigin) {
        // The reader writes its own message, which names the option, so it is passed on unchanged.
        options.publicOrigin = parsePublicOrigin(*publicOrigin, error);
        if (!options.publicOrigin) return kit::usageError(line.name, error);
    }
    // The default goes through the same parser as a given address, so both end up in the same
    // form.
    const auto address = parseListenAddress(listen.value_or(std::string(DEFAULT_LISTEN)), error);
    if (!address) return kit::usageError(line.name, error);
    options.listen = *address;
    return std::nullopt;
}

}  // namespace serve
