// The library's queue of accepted connections, bounded: one worker thread for each of the
// MAX_CONNECTIONS served at once, and an enqueue that waits while that many are in flight, so
// that the others wait in the listening socket's backlog. cpp-httplib takes a task queue only
// as a subclass of its TaskQueue, so this is the one type with virtual functions here.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/serve/connection_watch.h"

namespace serve {

// The task queue handed to the library: connections in, MAX_CONNECTIONS workers.
struct ConnectionQueue final : httplib::TaskQueue {
    explicit ConnectionQueue(ConnectionWatch& watch);
    ConnectionQueue(const ConnectionQueue&) = delete;
    ConnectionQueue& operator=(const ConnectionQueue&) = delete;

    // Called on the listening thread right after a connection is accepted.
    void enqueue(std::function<void()> serveConnection) override;
    // Lets the connections in flight end, then ends the workers.
    void shutdown() override;

    struct Job {
        std::function<void()> serveConnection;
        WatchedSocket socket;
    };
    ConnectionWatch& watch;
    std::mutex mutex;
    std::condition_variable jobReady;
    std::condition_variable placeFree;
    std::deque<Job> jobs;
    std::size_t inFlight = 0;  // queued or being served
    bool closing = false;
    std::vector<std::thread> workers;
};

}  // namespace serve
