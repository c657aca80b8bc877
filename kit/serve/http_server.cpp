#include "kit/serve/http_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "console/terminal_mode.h"
#include "kit/serve/listen_address.h"

namespace serve {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// The descriptors kept beside the connections: the output, standard streams, the listening
// socket, connections being refused.
constexpr std::size_t SPARE_FILES = 64;

// The accept loop: one accept at a time, on the acceptor's strand.
struct Accepting {
    HttpServer& server;
    OpenConnections& open;
    net::steady_timer pause;
    std::function<void()> failed;  // called when connections can no longer be accepted

    void next() {
        server.acceptor.async_accept(
            net::make_strand(server.io), [this](boost::system::error_code error, tcp::socket s) {
                if (!error) {
                    serveConnection(open, std::move(s));
                    return next();
                }
                if (!server.acceptor.is_open()) return;
                // Out of descriptors, or the connection gone before it was taken: again soon.
                if (error == net::error::no_descriptors || error == net::error::no_buffer_space ||
                    error == net::error::connection_aborted || error == net::error::no_memory) {
                    pause.expires_after(std::chrono::milliseconds(50));
                    pause.async_wait([this](boost::system::error_code waited) {
                        if (!waited && server.acceptor.is_open()) next();
                    });
                    return;
                }
                boost::system::error_code ignored;
                server.acceptor.close(ignored);
                failed();
            });
    }
};

}  // namespace

HttpServer::HttpServer() : acceptor(net::make_strand(io)), signals(io, SIGINT, SIGTERM, SIGHUP) {
    // The signal set's handler interrupts a system call without restarting it: a line being
    // written to a terminal when Ctrl-C or SIGTERM came would be lost (EINTR). Restarted, it
    // is written whole and the signal still reaches the loop.
    for (const int ending : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (::sigaction(ending, nullptr, &action) != 0) continue;
        action.sa_flags |= SA_RESTART;
        ::sigaction(ending, &action, nullptr);
    }
}

std::unique_ptr<HttpServer> bindHttpServer(const std::string& host, int port, std::string& error) {
    auto server = std::make_unique<HttpServer>();
    boost::system::error_code failed;
    const net::ip::address address = net::ip::make_address(host, failed);
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    if (!failed) server->acceptor.open(endpoint.protocol(), failed);
    // SO_REUSEADDR lets a restarted server bind past connections in TIME_WAIT; without
    // SO_REUSEPORT, no second server can listen on the same address.
    if (!failed) server->acceptor.set_option(tcp::acceptor::reuse_address(true), failed);
    if (!failed && address.is_v6()) server->acceptor.set_option(net::ip::v6_only(true), failed);
    if (!failed) server->acceptor.bind(endpoint, failed);
    if (!failed) server->acceptor.listen(tcp::acceptor::max_listen_connections, failed);
    if (failed) {
        error = hostAndPort(host, port) + ": " + std::strerror(failed.value());
        return nullptr;
    }
    const tcp::endpoint bound = server->acceptor.local_endpoint();
    server->host = bound.address().to_string();
    server->port = bound.port();
    return server;
}

int serveUntilStopped(HttpServer& server, OpenConnections& open) {
    int stoppedBy = 0;
    net::signal_set& signals = server.signals;
    Accepting accepting{server, open, net::steady_timer(server.acceptor.get_executor()), {}};
    accepting.failed = [&] {
        signals.cancel();
        stopConnections(open);
    };
    signals.async_wait([&](boost::system::error_code error, int signal) {
        if (error) return;
        stoppedBy = signal;
        net::post(server.acceptor.get_executor(), [&] {
            boost::system::error_code ignored;
            server.acceptor.close(ignored);
            accepting.pause.cancel();
        });
        stopConnections(open);
    });
    net::post(server.acceptor.get_executor(), [&] { accepting.next(); });

    // The io_context runs out of work once the acceptor is closed and every connection and
    // every record it waits for is done.
    // At most 4: more threads of one io_context spend more time waking each other than they
    // gain (measured at 50 and 200 clients: 8 threads took 85 µs of CPU a record, 4 took 55
    // and answered more).
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back([&] { server.io.run(); });
    server.io.run();
    for (std::thread& thread : pool) thread.join();
    return stoppedBy;
}

std::size_t fitOpenFileLimit(std::size_t wanted, std::string& note) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    const rlim_t needed = static_cast<rlim_t>(wanted + SPARE_FILES);
    if (limit.rlim_cur >= needed) return wanted;
    limit.rlim_cur = std::min(needed, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= needed) return wanted;
    const std::size_t fit = limit.rlim_cur > SPARE_FILES * 2
                                ? static_cast<std::size_t>(limit.rlim_cur) - SPARE_FILES
                                : static_cast<std::size_t>(limit.rlim_cur) / 2;
    note = "--max-connections " + std::to_string(wanted) + ": the open-file limit (" +
           std::to_string(limit.rlim_cur) + ") leaves room for " + std::to_string(fit);
    return fit;
}

}  // namespace serve
