// scrkit-serve: the form as a live web form, run by `scrkit serve` in its own process so
// that no other command loads the HTTP and TLS libraries.
#include <boost/asio/ssl/context.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "console/posix_io.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/form_loader.h"
#include "kit/form_names.h"
#include "kit/serve/connection.h"
#include "kit/serve/ending_signals.h"
#include "kit/serve/form_routes.h"
#include "kit/serve/http_server.h"
#include "kit/serve/listen_address.h"
#include "kit/serve/phone_addresses.h"
#include "kit/serve/record_writer.h"
#include "kit/serve/serve_options.h"
#include "kit/serve/serve_output.h"
#include "kit/serve/tls_context.h"

namespace {

// The start lines: where a browser on this machine finds the form, whether others can, and
// whether what they send is encrypted.
void announce(const std::string& form, const serve::HttpServer& bound, bool tls) {
    const bool ipv6 = bound.host.find(':') != std::string::npos;
    const std::string local =
        serve::isWildcard(bound.host) ? (ipv6 ? "::1" : "127.0.0.1") : bound.host;
    kit::reportError("serving " + form + " at " + (tls ? "https://" : "http://") +
                     serve::hostAndPort(local, bound.port) + "/ (Ctrl-C stops)");
    if (!serve::isLoopback(bound.host)) {
        kit::reportError(form + " is open to the network on " +
                         serve::hostAndPort(bound.host, bound.port));
        if (!tls) {
            kit::reportError(
                "the records cross the network unencrypted; --tls-cert and --tls-key encrypt "
                "them");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    console::openClosedStandardDescriptors();
    serve::ignoreWriteSignals();

    serve::ServeOptions options;
    if (const auto status = serve::parseServeOptions(argc, argv, options)) return *status;
    kit::hideOutputPassword(options.output, argc, argv);
    const std::string& outputPath = *options.output.path;
    if (kit::reportOwnFile(options.form, outputPath)) return kit::EXIT_USAGE;
    const auto form = kit::loadFormToKeyInto(options.form);
    if (!form) return kit::EXIT_BAD_DATA;
    // An output that is there already is opened before the port, so that one that cannot
    // be written is refused first; a new one is made only once the address is bound, so
    // that a server that cannot start makes no file.
    serve::ServeOutput output;
    const bool outputThere = std::filesystem::exists(outputPath);
    const auto openOutput = [&] {
        const kit::Failure refusal = serve::openServeOutput(output, options, *form);
        if (refusal) kit::reportError(*refusal);
        return !refusal;
    };
    if (outputThere && !openOutput()) return kit::EXIT_BAD_DATA;
    std::string error;
    const auto host = serve::numericHost(options.listen.host, error);
    if (!host) {
        kit::reportError(error);
        return kit::EXIT_BAD_DATA;
    }
    const bool tls = !options.tlsCertificate.empty();
    boost::asio::ssl::context tlsContext(boost::asio::ssl::context::tls_server);
    if (tls) {
        if (error = serve::loadTlsContext(tlsContext, options.tlsCertificate, options.tlsKey);
            !error.empty()) {
            kit::reportError(error);
            return kit::EXIT_BAD_DATA;
        }
    }
    std::string note;
    const std::size_t maxConnections = serve::fitOpenFileLimit(options.maxConnections, note);
    const std::unique_ptr<serve::HttpServer> server =
        serve::bindHttpServer(*host, options.listen.port, error);
    if (!server) {
        kit::reportError(error);
        return kit::EXIT_BAD_DATA;
    }
    if (!outputThere && !openOutput()) return kit::EXIT_BAD_DATA;

    serve::RecordWriter writer;
    serve::ServedForm served = serve::servedForm(*form, server->host, server->port, tls);
    served.publicOrigin = options.publicOrigin;
    serve::withEndingSignalsBlocked(
        [&] { serve::startRecordWriter(writer, serve::outputBatchWrite(output)); });
    serve::OpenConnections open;
    open.served = &served;
    open.writer = &writer;
    open.tls = tls ? &tlsContext : nullptr;
    open.limit = maxConnections;
    if (!note.empty()) kit::reportError(note);
    announce(options.form, *server, tls);
    serve::printPhoneAddresses(server->host, server->port, options.noQr, tls ? "https" : "http");

    const int signal = serve::serveUntilStopped(*server, open);
    serve::stopRecordWriter(writer);
    serve::closeServeOutput(output);
    std::fprintf(stderr, "%s\n",
                 kit::writtenCountLine(output.records.written, kit::shownOutputPath(options.output))
                     .c_str());
    if (signal == 0) {
        kit::reportError("the server stopped: connections could not be accepted");
        return kit::EXIT_BAD_DATA;
    }
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP ? kit::EXIT_OK : 128 + signal;
}
