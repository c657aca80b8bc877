// The command line of scrkit serve: its options, its help and its usage errors.
#pragma once

#include <optional>
#include <string>

#include "kit/records/record_store.h"
#include "kit/serve/listen_address.h"
#include "kit/serve/request_rules.h"

namespace serve {

// The command line of scrkit serve, read.
struct ServeOptions {
    std::string form;          // FORM as given
    kit::OutputChoice output;  // -o FILE (always given), --format, --csv, --table
    ListenAddress listen;
    bool noQr = false;           // --no-qr: the addresses a phone opens without their QR codes
    std::string tlsCertificate;  // --tls-cert FILE; empty: plain HTTP
    std::string tlsKey;          // --tls-key FILE
    std::size_t maxConnections = 4096;
    std::optional<PublicOrigin> publicOrigin;  // --public-origin URL
};

// Reads `serve [--listen ADDR:PORT] [--tls-cert FILE --tls-key FILE] [--max-connections N]
// [--public-origin URL] -o FILE [--format F] [--csv] [--table NAME] [--no-qr] FORM` (argv[0] is the
// command's name) into options. Returns the exit status when the command ends here: after --help,
// or a usage error told on standard error.
std::optional<int> parseServeOptions(int argc, char** argv, ServeOptions& options);

}  // namespace serve
