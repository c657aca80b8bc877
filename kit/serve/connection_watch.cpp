/*
 * Tracks each served connection through its request phases and cuts off requests that arrive too
 * slowly. The listening thread finds a new socket by searching the process's descriptors and notes
 * its inode as unclaimed; a worker then claims it with beginConnection, reports progress through
 * requestRead and answerWritten, and frees the place with endConnection. Meanwhile the watching
 * thread looks at all places on every tick. The places, the unclaimed list and the stop flags are
 * shared under the watch's mutex, while a thread-local place tells each worker which entry is its
 * own.
 */
#include "kit/serve/connection_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/tcp.h>  // the kernel's tcp_info, which counts the bytes received
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <vector>

namespace serve {

namespace {

using Clock = std::chrono::steady_clock;

// The place of the connection that the calling worker thread serves.
thread_local std::size_t currentPlace = MAX_CONNECTIONS;

// A failure gives -1, which matches none of the values the callers compare with, so such a socket
// is passed over.
int socketOption(int fd, int level, int name) {
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(fd, level, name, &value, &length) != 0) return -1;
    return value;
}

// Calls visit(fd, inode) for each socket among the process's open descriptors.
template <typename Visit>
void forEachSocket(Visit visit) {
    DIR* const directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) return;
    const int own = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        int fd = -1;
        const std::string_view name = entry->d_name;
        const auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), fd);
        // This drops "." and "..", which are not numbers, and the descriptor that the listing
        // itself opened.
        if (failure != std::errc() || end != name.data() + name.size() || fd == own) continue;
        struct stat info {};
        // Other threads go on opening and closing files during the walk, so a descriptor may be
        // gone by now and is then skipped.
        if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        visit(fd, info.st_ino);
    }
    ::closedir(directory);
}

bool isTcpStream(int fd) {
    const int domain = socketOption(fd, SOL_SOCKET, SO_DOMAIN);
    return socketOption(fd, SOL_SOCKET, SO_TYPE) == SOCK_STREAM &&
           (domain == AF_INET || domain == AF_INET6);
}

// A descriptor of its own for a watched socket, or -1 when the connection has closed it (its
// number may then name another file).
int ownDescriptor(const WatchedSocket& socket) {
    // The duplicate is made first and its inode checked afterwards: once it is held, a close by
    // the worker can no longer let the number pass to another file between check and use. The
    // caller must close it, or the socket would stay open after the connection ends.
    const int fd = ::fcntl(socket.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_ino != socket.inode) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// All the bytes the connection has received so far; nothing where the kernel does not say.
std::optional<std::uint64_t> bytesReceived(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    // A kernel whose structure is older returns a shorter length and leaves the counter unfilled,
    // so the length must reach past that field before it is used.
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
        return std::nullopt;
    }
    return info.tcpi_bytes_received;
}

// Bytes received and not yet read.
std::uint64_t bytesUnread(int fd) {
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::uint64_t>(count);
}

// Ends the connection at once: a reset to the client, its queues dropped, every wait on it
// woken with an error.
void cutOff(int fd) {
    // Connecting to AF_UNSPEC dissolves a TCP connection on Linux. It acts on the socket itself,
    // so it works through a duplicate while the worker still holds its own descriptor.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    ::connect(fd, &unspecified, sizeof unspecified);
}

// Called with the watch's mutex held. Handling and Closing are passed over, so the time taken to
// make an answer is not limited here.
void watchConnection(ConnectionWatch& watch, WatchedConnection& connection, Clock::time_point now) {
    if (connection.socket.fd < 0) return;
    if (connection.phase != RequestPhase::Waiting && connection.phase != RequestPhase::Receiving) {
        return;
    }
    const int fd = ownDescriptor(connection.socket);
    if (fd < 0) return;
    if (connection.phase == RequestPhase::Waiting) {
        const std::optional<std::uint64_t> received = bytesReceived(fd);
        // The clock starts when a pass notices the bytes, not when they arrive: a first byte at
        // 0.05 s seen by the pass at 0.1 s is cut off from 10.1 s on. Where the kernel gives no
        // count, the connection counts as receiving at once, so its idle time falls under the
        // limit too.
        if (!received || *received > connection.bytesBefore) {
            connection.phase = RequestPhase::Receiving;
            connection.since = now;
        } else if (watch.stopping && !connection.shutForStop) {
            ::shutdown(fd, SHUT_RD);  // the library's wait for a request ends at once
            connection.shutForStop = true;
        }
    }
    if (connection.phase == RequestPhase::Receiving &&
        now - connection.since >= watch.requestLimit) {
        cutOff(fd);
        connection.phase = RequestPhase::Closing;
    }
    ::close(fd);
}

void watchConnections(ConnectionWatch& watch) {
    std::unique_lock<std::mutex> lock(watch.mutex);
    while (!watch.ended) {
        // The wait gives up the mutex, which lets workers change their entries between passes. An
        // early wake-up does no harm, as a pass only compares counts and times.
        watch.changed.wait_for(lock, watch.tick);
        const Clock::time_point now = Clock::now();
        for (WatchedConnection& connection : watch.connections) {
            watchConnection(watch, connection, now);
        }
    }
}

// The caller must hold the mutex and be a worker that has begun a connection; on any other thread
// the place is still MAX_CONNECTIONS and at() throws.
WatchedConnection& current(ConnectionWatch& watch) {
    return watch.connections.at(currentPlace);
}

}  // namespace

std::optional<ListeningSocket> findListeningSocket() {
    std::optional<ListeningSocket> found;
    forEachSocket([&found](int fd, ino_t inode) {
        if (found || socketOption(fd, SOL_SOCKET, SO_ACCEPTCONN) != 1 || !isTcpStream(fd)) return;
        ListeningSocket listening;
        listening.socket = {fd, inode};
        socklen_t length = sizeof listening.address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&listening.address), &length) == 0) {
            found = listening;
        }
    });
    return found;
}

// The inode is stored without the lock, so this must run before the first findAcceptedSocket,
// which uses it to pass over the listening socket.
void startWatch(ConnectionWatch& watch, ino_t listening) {
    watch.listening = listening;
    watch.thread = std::thread(watchConnections, std::ref(watch));
}

// The notification brings the next pass at once instead of after the rest of the tick.
void stopAccepting(ConnectionWatch& watch) {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    watch.stopping = true;
    watch.changed.notify_one();
}

void endWatch(ConnectionWatch& watch) {
    {
        const std::lock_guard<std::mutex> lock(watch.mutex);
        watch.ended = true;
        watch.changed.notify_one();
    }
    // The join stands outside the lock, because the watching thread needs the mutex to return from
    // its wait and see the flag.
    if (watch.thread.joinable()) watch.thread.join();
}

// A socket is new when its inode is neither the listening one, nor unclaimed, nor held by a place.
// If B is accepted while A still waits for a worker, A is in the unclaimed list and B is found.
// The known inodes are copied first so that the slow walk over the descriptors runs without the
// lock.
WatchedSocket findAcceptedSocket(ConnectionWatch& watch) {
    std::vector<ino_t> known;
    {
        const std::lock_guard<std::mutex> lock(watch.mutex);
        known = watch.unclaimed;
        known.push_back(watch.listening);
        for (const WatchedConnection& connection : watch.connections) {
            if (connection.socket.fd >= 0) known.push_back(connection.socket.inode);
        }
    }
    WatchedSocket found;
    forEachSocket([&](int fd, ino_t inode) {
        if (found.fd >= 0 || std::find(known.begin(), known.end(), inode) != known.end()) return;
        if (socketOption(fd, SOL_SOCKET, SO_ACCEPTCONN) != 0 || !isTcpStream(fd)) return;
        found = {fd, inode};
    });
    const std::lock_guard<std::mutex> lock(watch.mutex);
    if (found.fd >= 0) watch.unclaimed.push_back(found.inode);
    return found;
}

// Claiming the place and leaving the unclaimed list happen under one lock, so a search at any
// moment finds the inode in one of the two. Resetting the entry clears what the previous
// connection left.
void beginConnection(ConnectionWatch& watch, std::size_t place, WatchedSocket socket) {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    currentPlace = place;
    WatchedConnection& connection = watch.connections.at(place);
    connection = WatchedConnection{};
    connection.socket = socket;
    connection.since = Clock::now();
    std::erase(watch.unclaimed, socket.inode);
}

void endConnection(ConnectionWatch& watch) {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    current(watch) = WatchedConnection{};
}

void requestRead(ConnectionWatch& watch) {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    WatchedConnection& connection = current(watch);
    // A cut-off may have come just before this call; overwriting Closing would hide it from
    // connectionClosing.
    if (connection.phase != RequestPhase::Closing) connection.phase = RequestPhase::Handling;
}

// Sets only a flag: the phase stays as it is until answerWritten, so a request still arriving
// remains under its time limit.
void closeAfterAnswer(ConnectionWatch& watch) {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    current(watch).closeAfterAnswer = true;
}

bool connectionClosing(ConnectionWatch& watch) {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    return current(watch).phase == RequestPhase::Closing;
}

void answerWritten(ConnectionWatch& watch) {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    WatchedConnection& connection = current(watch);
    const int fd = connection.socket.fd;  // this thread's connection: still open
    if (connection.closeAfterAnswer || connection.phase == RequestPhase::Closing) {
        // The answer goes out whole, then the end; what the client still sends is never
        // taken as a request.
        connection.phase = RequestPhase::Closing;
        if (fd >= 0) ::shutdown(fd, SHUT_WR);
        return;
    }
    connection.phase = RequestPhase::Waiting;
    if (fd < 0) return;
    const std::uint64_t unread = bytesUnread(fd);
    const std::optional<std::uint64_t> received = bytesReceived(fd);
    // Bytes already waiting belong to the next request. With 700 received and 200 unread the mark
    // is 500, so the next pass sees 700 > 500 and starts the clock. Without a usable count the
    // mark is 0.
    connection.bytesBefore = received && *received >= unread ? *received - unread : 0;
    // With bytes unread a further request has begun to arrive, so the connection is left open for
    // it even when stopping.
    if (watch.stopping && unread == 0) {
        ::shutdown(fd, SHUT_RD);
        connection.shutForStop = true;
    }
}

}  // namespace serve
