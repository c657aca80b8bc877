// scrkit-serve: the form as a live web form, run by `scrkit serve` in its own process so
// that no other command loads the HTTP library.
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "console/posix_io.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/form_loader.h"
#include "kit/form_names.h"
#include "kit/serve/connection_watch.h"
#include "kit/serve/ending_signals.h"
#include "kit/serve/form_routes.h"
#include "kit/serve/listen_address.h"
#include "kit/serve/phone_addresses.h"
#include "kit/serve/record_writer.h"
#include "kit/serve/serve_options.h"
#include "kit/serve/serve_output.h"

namespace {

// Where the server listens once bound.
struct BoundServer {
    serve::WatchedSocket listening;
    std::string host;  // numeric
    int port = 0;
};

// Binds the server to host:port (port 0: a free one); nothing, with the reason told, when
// it cannot listen there.
std::optional<BoundServer> bindServer(httplib::Server& server, const std::string& host, int port) {
    errno = 0;
    const bool bound =
        port == 0 ? server.bind_to_any_port(host) > 0 : server.bind_to_port(host, port);
    const int bindError = errno;
    const std::optional<serve::ListeningSocket> listening =
        bound ? serve::findListeningSocket() : std::nullopt;
    char numeric[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (!listening || ::getnameinfo(reinterpret_cast<const sockaddr*>(&listening->address),
                                    sizeof listening->address, numeric, sizeof numeric, service,
                                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        kit::reportError(serve::hostAndPort(host, port) + ": " +
                         (bindError != 0 ? std::strerror(bindError) : "cannot listen there"));
        return std::nullopt;
    }
    // The library listens with a backlog of 5; the connections that wait while 32 are served
    // wait there, so it is made as long as the system allows.
    ::listen(listening->socket.fd, SOMAXCONN);
    return BoundServer{listening->socket, numeric, std::stoi(service)};
}

// The start lines: where a browser on this machine finds the form, and whether others can.
void announce(const std::string& form, const BoundServer& bound) {
    const bool ipv6 = bound.host.find(':') != std::string::npos;
    const std::string local =
        serve::isWildcard(bound.host) ? (ipv6 ? "::1" : "127.0.0.1") : bound.host;
    kit::reportError("serving " + form + " at http://" + serve::hostAndPort(local, bound.port) +
                     "/ (Ctrl-C stops)");
    if (!serve::isLoopback(bound.host)) {
        kit::reportError(form + " is open to the network on " +
                         serve::hostAndPort(bound.host, bound.port));
    }
}

// Serves until an ending signal stops the server and the requests in flight are answered;
// returns the signal, or 0 when the server ended by itself.
int serveUntilStopped(httplib::Server& server, serve::ConnectionWatch& watch) {
    std::atomic<bool> listenOver{false};
    std::atomic<int> stoppedBy{0};
    std::thread signalTaker = serve::takeEndingSignals([&](int signal) {
        if (listenOver) return;
        stoppedBy = signal;
        serve::stopAccepting(watch);
        // The server may not be listening yet; stop ends it only once it is.
        while (!listenOver && !server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!listenOver) server.stop();
    });
    const bool listened = server.listen_after_bind();
    listenOver = true;
    if (stoppedBy == 0) serve::wakeSignalTaker(signalTaker);
    signalTaker.join();
    return listened ? stoppedBy.load() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    console::openClosedStandardDescriptors();
    // Before any thread starts, so that each of them has the ending signals blocked.
    serve::blockEndingSignals();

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
    httplib::Server server;
    const std::optional<BoundServer> bound = bindServer(server, *host, options.listen.port);
    if (!bound) return kit::EXIT_BAD_DATA;
    if (!outputThere && !openOutput()) return kit::EXIT_BAD_DATA;

    serve::RecordWriter writer;
    serve::ConnectionWatch watch;
    serve::ServedForm served = serve::servedForm(*form, bound->host, bound->port, writer, watch);
    serve::setUpServer(server, served);
    serve::startRecordWriter(writer, serve::outputBatchWrite(output));
    serve::startWatch(watch, bound->listening.inode);
    announce(options.form, *bound);
    serve::printPhoneAddresses(bound->host, bound->port, options.noQr);

    const int signal = serveUntilStopped(server, watch);
    serve::stopRecordWriter(writer);
    serve::endWatch(watch);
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
