// scrkit-serve: the form as a live web form, run by `scrkit serve` in its own process so
// that no other command loads the HTTP library.
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "console/posix_io.h"
#include "kit/command_line.h"
#include "kit/diagnostics.h"
#include "kit/form_loader.h"
#include "kit/serve/connection_watch.h"
#include "kit/serve/ending_signals.h"
#include "kit/serve/form_routes.h"
#include "kit/serve/listen_address.h"
#include "kit/serve/record_writer.h"
#include "kit/serve/serve_options.h"
#include "kit/serve/serve_output.h"

namespace {

// The numeric host and the port the listening socket is bound to.
bool boundAddress(const serve::ListeningSocket& listening, std::string& host, int& port) {
    char numeric[NI_MAXHOST];
    char service[NI_MAXSERV];
    const auto* address = reinterpret_cast<const sockaddr*>(&listening.address);
    if (::getnameinfo(address, sizeof listening.address, numeric, sizeof numeric, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return false;
    }
    host = numeric;
    port = std::stoi(service);
    return true;
}

std::string countLine(int written, const std::string& path) {
    return std::to_string(written) + (written == 1 ? " record" : " records") + " written to " +
           path;
}

}  // namespace

int main(int argc, char** argv) {
    console::openClosedStandardDescriptors();
    // Before any thread starts, so that each of them has the ending signals blocked.
    serve::blockEndingSignals();

    serve::ServeOptions options;
    if (const auto status = serve::parseServeOptions(argc, argv, options)) return *status;
    const auto form = kit::loadSoundForm(options.form);
    if (!form) return kit::EXIT_BAD_DATA;
    if (form->fields.empty()) {
        kit::reportError(options.form + ": the form has no fields; mark some with kovrix");
        return kit::EXIT_BAD_DATA;
    }
    std::string error;
    const auto host = serve::numericHost(options.listen.host, error);
    if (!host) {
        kit::reportError(error);
        return kit::EXIT_BAD_DATA;
    }
    httplib::Server server;
    errno = 0;
    const bool bound = options.listen.port == 0 ? server.bind_to_any_port(*host) > 0
                                                : server.bind_to_port(*host, options.listen.port);
    const int bindError = errno;
    const auto listening = bound ? serve::findListeningSocket() : std::nullopt;
    std::string boundHost;
    int port = 0;
    if (!listening || !boundAddress(*listening, boundHost, port)) {
        kit::reportError(serve::hostAndPort(*host, options.listen.port) + ": " +
                         (bindError != 0 ? std::strerror(bindError) : "cannot listen there"));
        return kit::EXIT_BAD_DATA;
    }

    // Opened once the address is bound, so that a server that cannot start makes no file.
    serve::ServeOutput output;
    if (error = serve::openServeOutput(output, options, *form); !error.empty()) {
        kit::reportError(error);
        return kit::EXIT_BAD_DATA;
    }

    // The library listens with a backlog of 5; the connections waiting while 32 are served
    // wait there, so it is made as long as the system allows.
    ::listen(listening->socket.fd, SOMAXCONN);

    serve::RecordWriter writer;
    serve::ConnectionWatch watch;
    serve::ServedForm served = serve::servedForm(*form, boundHost, port, writer, watch);
    serve::setUpServer(server, served);
    serve::startRecordWriter(writer, serve::outputBatchWrite(output, *form));
    serve::startWatch(watch, listening->socket.inode);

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

    const std::string shownHost =
        serve::isWildcard(boundHost)
            ? (boundHost.find(':') == std::string::npos ? "127.0.0.1" : "::1")
            : boundHost;
    std::fprintf(stderr, "scrkit: serving %s at http://%s/ (Ctrl-C stops)\n", options.form.c_str(),
                 serve::hostAndPort(shownHost, port).c_str());
    if (!serve::isLoopback(boundHost)) {
        std::fprintf(stderr, "scrkit: %s is open to the network on %s\n", options.form.c_str(),
                     serve::hostAndPort(boundHost, port).c_str());
    }

    // Returns once stopped and every connection in flight has been answered.
    const bool listened = server.listen_after_bind();
    listenOver = true;
    if (stoppedBy == 0) serve::wakeSignalTaker(signalTaker);
    signalTaker.join();
    serve::stopRecordWriter(writer);
    serve::endWatch(watch);
    serve::closeServeOutput(output);

    std::fprintf(stderr, "%s\n", countLine(writer.recordsWritten, options.output).c_str());
    if (!listened || stoppedBy == 0) {
        kit::reportError("the server stopped: connections could not be accepted");
        return kit::EXIT_BAD_DATA;
    }
    const int signal = stoppedBy;
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP ? kit::EXIT_OK : 128 + signal;
}
