// The command line of scrkit serve: its options, its help and its usage errors.
#pragma once

#include <optional>
#include <string>

#include "kit/records/record_output.h"
#include "kit/serve/listen_address.h"

namespace serve {

// The command line of scrkit serve, read.
struct ServeOptions {
    std::string form;    // FORM as given
    std::string output;  // -o FILE
    kit::RecordFormat format = kit::RecordFormat::JsonLines;
    std::string table;  // --table NAME, for a database; empty for the form's base name
    ListenAddress listen;
    std::string tlsCertificate;  // --tls-cert FILE; empty: plain HTTP
    std::string tlsKey;          // --tls-key FILE
    std::size_t maxConnections = 4096;
};

// Reads `serve [--listen ADDR:PORT] [--tls-cert FILE --tls-key FILE] [--max-connections N]
// -o FILE [--format F] [--table NAME] FORM` (argv[0] is the command's name) into options. Returns
// the exit status when the command ends here: after --help, or a usage error told on standard
// error.
std::optional<int> parseServeOptions(int argc, char** argv, ServeOptions& options);

}  // namespace serve
