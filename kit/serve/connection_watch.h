// The connections being served, watched by a thread of their own: a request whose head and
// body have not all arrived 10 s after its first byte is cut off (the library's read timeout
// holds for each read only); a connection whose request was answered without its body being
// read takes no further request; and when the server stops, idle connections are closed.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace serve {

// The connections served at once; those beyond wait to be accepted.
inline constexpr std::size_t MAX_CONNECTIONS = 32;

// A socket of the server; the inode tells it from a later socket with the same descriptor.
struct WatchedSocket {
    int fd = -1;
    ino_t inode = 0;
};

// Where a connection is in its current request.
enum class RequestPhase {
    Waiting,    // no byte of the next request yet
    Receiving,  // its first byte came at `since`; its head or body is still arriving
    Handling,   // all of it is read; it is being answered
    Closing,    // nothing more is read: the answer ends the connection, or it was cut off
};

// One connection being served, as the watch sees it.
struct WatchedConnection {
    WatchedSocket socket;  // fd -1: the place is free
    RequestPhase phase = RequestPhase::Waiting;
    std::uint64_t bytesBefore = 0;  // bytes received before the request to come
    std::chrono::steady_clock::time_point since;
    bool closeAfterAnswer = false;
    bool shutForStop = false;
};

// The watch: the connections in flight, by the place of their worker thread.
struct ConnectionWatch {
    std::chrono::milliseconds requestLimit{10000};
    std::chrono::milliseconds tick{100};
    std::mutex mutex;
    std::condition_variable changed;
    std::array<WatchedConnection, MAX_CONNECTIONS> connections;  // one per worker thread
    ino_t listening = 0;                                         // the listening socket
    std::vector<ino_t> unclaimed;  // found by findAcceptedSocket, their connections not begun
    bool stopping = false;         // no more connections come; idle ones are closed
    bool ended = false;
    std::thread thread;
};

// The listening socket once the server is bound, and the address it is bound to.
struct ListeningSocket {
    WatchedSocket socket;
    sockaddr_storage address{};
};

// Finds the server's one listening socket among the process's descriptors.
std::optional<ListeningSocket> findListeningSocket();

// Starts the watching thread; listening is the server's listening socket.
void startWatch(ConnectionWatch& watch, ino_t listening);
// Closes the connections that wait for a request, and every one that comes to wait later.
void stopAccepting(ConnectionWatch& watch);
// Ends the watching thread (after the last connection has ended).
void endWatch(ConnectionWatch& watch);

// The socket just accepted on the listening thread: the one stream socket of the process that
// no connection holds yet. fd is -1 when there is none.
WatchedSocket findAcceptedSocket(ConnectionWatch& watch);

// The worker thread with this place serves the accepted socket until endConnection.
void beginConnection(ConnectionWatch& watch, std::size_t place, WatchedSocket socket);
void endConnection(ConnectionWatch& watch);

// For the connection of the calling worker thread:
// its request has been read whole; nothing of it arrives any more.
void requestRead(ConnectionWatch& watch);
// the answer now being made is its last: the rest of the request will not be read.
void closeAfterAnswer(ConnectionWatch& watch);
// true when it takes no further request.
bool connectionClosing(ConnectionWatch& watch);
// its answer has been written; it waits for the next request, or is closed.
void answerWritten(ConnectionWatch& watch);

}  // namespace serve
