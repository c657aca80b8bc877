#include "kit/serve/connection_queue.h"

#include <utility>

namespace serve {

namespace {

// A worker thread: serves one connection after another in its place of the watch.
void serveConnections(ConnectionQueue& queue, std::size_t place) {
    for (;;) {
        ConnectionQueue::Job job;
        {
            std::unique_lock<std::mutex> lock(queue.mutex);
            queue.jobReady.wait(lock, [&queue] { return !queue.jobs.empty() || queue.closing; });
            if (queue.jobs.empty()) return;
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        beginConnection(queue.watch, place, job.socket);
        job.serveConnection();
        endConnection(queue.watch);
        {
            const std::lock_guard<std::mutex> lock(queue.mutex);
            --queue.inFlight;
        }
        queue.placeFree.notify_one();
    }
}

}  // namespace

ConnectionQueue::ConnectionQueue(ConnectionWatch& connectionWatch) : watch(connectionWatch) {
    for (std::size_t place = 0; place < MAX_CONNECTIONS; ++place) {
        workers.emplace_back(serveConnections, std::ref(*this), place);
    }
}

void ConnectionQueue::enqueue(std::function<void()> serveConnection) {
    const WatchedSocket socket = findAcceptedSocket(watch);
    // The library writes an answer's head and body apart; without this the body waits for
    // the client's delayed acknowledgement of the head (some 40 ms).
    const int noDelay = 1;
    if (socket.fd >= 0) ::setsockopt(socket.fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    std::unique_lock<std::mutex> lock(mutex);
    placeFree.wait(lock, [this] { return inFlight < MAX_CONNECTIONS; });
    ++inFlight;
    jobs.push_back({std::move(serveConnection), socket});
    jobReady.notify_one();
}

void ConnectionQueue::shutdown() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    jobReady.notify_all();
    for (std::thread& worker : workers) worker.join();
}

}  // namespace serve
