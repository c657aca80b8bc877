// A load of sound records POSTed to a running scrkit serve over loopback, by CLIENTS
// concurrent clients on keep-alive connections: records per second and the latency of each
// answer at the 50th and 99th percentile. Bounded: RECORDS in all, each answer awaited at
// most 10 s. Not a test.
// Usage: serve_load PORT CLIENTS RECORDS
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// The example form's fields, all empty but the necessary Name.
std::string recordBody(int number) {
    const char* const names[] = {"Customer number",
                                 "Since",
                                 "Since 2",
                                 "Since 3",
                                 "Name",
                                 "Street",
                                 "City",
                                 "State",
                                 "ZIP",
                                 "Phone",
                                 "Phone 2",
                                 "Phone 3",
                                 "Limit",
                                 "Terms",
                                 "Rating",
                                 "Balance",
                                 "Last payment",
                                 "Last payment 2",
                                 "Last payment 3",
                                 "Notes"};
    std::string body;
    for (const char* name : names) {
        // The body is still empty at the first field, so no "&" leads it; each later field is
        // joined with one.
        body += (body.empty() ? "" : "&") + testsupport::urlEncoded(name) + "=";
        // In form encoding "+" is a blank: record 7 carries the Name "Customer 7".
        if (std::string(name) == "Name") body += "Customer+" + std::to_string(number);
        // The remainder keeps the number to eight digits at most: 123456789 is sent as 23456789.
        if (std::string(name) == "Customer number") body += std::to_string(number % 100000000);
    }
    return body;
}

// Takes the value at the rank share * (size - 1), rounded down, with no interpolation. The caller
// must have sorted the values in ascending order. Of 100 values, a share of 0.99 gives 98.01, so
// index 98, the second largest. No values give 0.
double percentile(std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: serve_load PORT CLIENTS RECORDS\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int clients = std::atoi(argv[2]);
    const int records = std::atoi(argv[3]);
    // The next record number, shared by the clients: each number is handed out once, whichever
    // thread asks first, so a slow client does not hold up the others.
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    // One list for each client, sized before the threads start. A thread appends to its own list
    // only, so no lock is needed and the outer vector does not move under them.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        // client is captured by value, because the loop goes on changing it while the threads run.
        threads.emplace_back([&, client] {
            std::unique_ptr<testsupport::HttpConnection> connection;
            for (int number; (number = next++) < records;) {
                const std::string request = testsupport::formPost(port, recordBody(number));
                const Clock::time_point sent = Clock::now();
                testsupport::HttpAnswer answer;
                // Status 0 means no answer yet. A kept-alive connection may have been closed by
                // the server since its last answer, so a second attempt goes out on a new
                // connection. The clock started before both, so the latency includes the
                // reconnect.
                for (int attempt = 0; attempt < 2 && answer.status == 0; ++attempt) {
                    if (!connection || attempt > 0) {
                        connection = std::make_unique<testsupport::HttpConnection>(port);
                    }
                    if (testsupport::sendBytes(*connection, request)) {
                        answer = testsupport::readAnswer(*connection, std::chrono::seconds(10));
                    }
                }
                // A saved record is answered with 303; any other status counts as a failure and
                // adds no latency. Dropping the connection keeps a late answer from being read as
                // that of the next record.
                if (answer.status != 303) {
                    ++failed;
                    connection.reset();
                    continue;
                }
                latencies[static_cast<std::size_t>(client)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // The time runs until the last client is done, failed records included, while the rate below
    // counts saved records only.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    for (const auto& some : latencies) all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    std::printf(
        "%d clients: %zu records in %.2f s, %.0f records/s, latency p50 %.2f ms, p99 %.2f ms",
        clients, all.size(), seconds, static_cast<double>(all.size()) / seconds,
        percentile(all, 0.50), percentile(all, 0.99));
    if (failed > 0) std::printf(", %d not saved", failed.load());
    std::printf("\n");
    return failed > 0 ? 1 : 0;
}
