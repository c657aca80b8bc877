// The connections of the served form on Boost.Asio: each an asynchronous loop that reads a
// request (its head and body under one deadline and within their limits), answers it, and
// reads the next, with no thread of its own; a POST's answer waits, without a thread, for
// the batch that holds its record.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/serve/form_routes.h"
#include "kit/serve/record_writer.h"

namespace serve {

// What the connections of a server share: what they answer from, where records go, and the
// open connections, so that the server can keep to its limit and close idle ones when it
// stops.
struct OpenConnections {
    const ServedForm* served = nullptr;
    RecordWriter* writer = nullptr;
    boost::asio::ssl::context* tls = nullptr;  // HTTPS when set
    std::size_t limit = 4096;
    std::mutex mutex;
    std::map<std::uint64_t, std::function<void()>> closeIfIdle;  // by connection
    std::uint64_t nextId = 0;
    std::atomic<bool> stopping{false};  // requests read are answered; none waits for another
};

// Serves an accepted socket until its connection ends; past the limit, answers 503 and
// closes it.
void serveConnection(OpenConnections& open, boost::asio::ip::tcp::socket socket);

// Stops the connections: those waiting for a request are closed, the others after the
// answer to the requests they have read.
void stopConnections(OpenConnections& open);

}  // namespace serve
