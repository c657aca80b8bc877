// The listening side of scrkit serve on Boost.Asio: the address bound (ours alone: no
// SO_REUSEPORT), one io_context run by a few threads, the connections accepted up to the
// limit, and the ending signals, which stop accepting and let the requests in flight be
// answered.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <optional>
#include <string>

#include "kit/serve/connection.h"

namespace serve {

// A server bound to its address, not yet serving.
struct HttpServer {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::signal_set signals;  // the ending signals, taken from when it is made
    std::string host;                 // numeric, as bound
    int port = 0;
    HttpServer();
};

// Binds to host (numeric) and port (0: a free one); nothing, with the reason in error
// ("127.0.0.1:8080: Address already in use"), when it cannot listen there.
std::unique_ptr<HttpServer> bindHttpServer(const std::string& host, int port, std::string& error);

// Serves until an ending signal, then until the requests in flight are answered; returns the
// signal, or 0 when connections could no longer be accepted.
int serveUntilStopped(HttpServer& server, OpenConnections& open);

// Raises the limit of open files to fit wanted connections; returns how many fit, with a
// message in note when that is fewer.
std::size_t fitOpenFileLimit(std::size_t wanted, std::string& note);

}  // namespace serve
