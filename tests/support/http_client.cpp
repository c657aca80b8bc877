/*
 * A small blocking HTTP/1.1 client for a server on the loopback address, with helpers that build
 * requests and pick values out of answers. httpExchange makes a whole round: it connects, sends
 * the request and reads one answer. Received bytes gather in the connection's unread buffer, from
 * which readAnswer removes just the answer it returns, so the start of a following one waits for
 * the next call. A failed connection, a timeout or an early end gives a default HttpAnswer.
 */
#include "tests/support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Receives more bytes into unread before deadline; false at the end, on an error or timeout.
bool receiveMore(HttpConnection& connection, Clock::time_point deadline) {
    // poll skips a negative descriptor and would merely sit out the whole time.
    if (connection.fd < 0) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A negative timeout would make poll wait without limit.
    if (left <= 0) return false;
    pollfd watch{connection.fd, POLLIN, 0};
    if (::poll(&watch, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[65536];
    const ssize_t count = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (count <= 0) return false;
    connection.unread.append(buffer, static_cast<std::size_t>(count));
    return true;
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

HttpConnection::HttpConnection(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // The -1 makes later sends and receives fail and keeps the destructor from closing the
        // descriptor twice.
        fd = -1;
    }
    const int on = 1;
    // Small pieces go out at once instead of waiting for earlier ones to be acknowledged.
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

HttpConnection::~HttpConnection() {
    if (fd >= 0) ::close(fd);
}

bool sendBytes(HttpConnection& connection, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of a
        // SIGPIPE. A send may take only part of the bytes, so the loop goes on with the rest.
        const ssize_t count = ::send(connection.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

HttpAnswer readAnswer(HttpConnection& connection, std::chrono::milliseconds timeout, bool toHead) {
    // One deadline covers head and body together, so a server that sends byte by byte cannot
    // stretch the wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    std::size_t headEnd;
    while ((headEnd = connection.unread.find("\r\n\r\n")) == std::string::npos) {
        if (!receiveMore(connection, deadline)) return {};
    }
    HttpAnswer answer;
    // The line end of the last header is kept, so each search for "\r\n" below succeeds. With a
    // status line alone, start equals head.size() and the loop does not run.
    const std::string head = connection.unread.substr(0, headEnd + 2);
    std::size_t lineEnd = head.find("\r\n");
    if (std::sscanf(head.c_str(), "HTTP/1.%*d %d", &answer.status) != 1) return {};
    for (std::size_t start = lineEnd + 2; start < head.size(); start = lineEnd + 2) {
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string& value = answer.headers[lowered(line.substr(0, colon))];
        const std::size_t first = line.find_first_not_of(' ', colon + 1);
        // Repeated headers are joined under one lower-case name: "A: 1" and "a: 2" give "1, 2".
        value +=
            (value.empty() ? "" : ", ") + (first == std::string::npos ? "" : line.substr(first));
    }
    std::size_t length = 0;
    // An answer to HEAD may state the length of a body that is not sent, and waiting for it would
    // end in a timeout. Without the header the body counts as empty.
    if (!toHead && answer.headers.contains("content-length")) {
        length = std::stoul(answer.headers["content-length"]);
    }
    // The 4 is the blank line's "\r\n\r\n": with headEnd 40 and length 5 the answer takes 49
    // bytes, its body starting at 44.
    while (connection.unread.size() < headEnd + 4 + length) {
        if (!receiveMore(connection, deadline)) return {};
    }
    answer.body = connection.unread.substr(headEnd + 4, length);
    connection.unread.erase(0, headEnd + 4 + length);
    return answer;
}

bool closedWithin(HttpConnection& connection, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pollfd watch{connection.fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The deadline may pass after the loop's check, so the time left is held at 0 or more. A
        // timeout or an interrupted poll goes back to that check.
        if (::poll(&watch, 1, static_cast<int>(std::max<long>(left, 0))) <= 0) continue;
        char buffer[4096];
        // Bytes that still arrive are thrown away; an orderly close (0) or an error such as a
        // reset counts as closed.
        if (::recv(connection.fd, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
}

// extraHeaders must be whole lines, each with its own "\r\n", because the next header or the blank
// line follows directly. An empty body gets no Content-Length.
std::string httpRequest(std::string_view method, std::string_view target, int port,
                        std::string_view extraHeaders, std::string_view body) {
    std::string request = std::string(method) + " " + std::string(target) +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                          std::string(extraHeaders);
    if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return request + "\r\n" + std::string(body);
}

// The Origin names the same address and port as the Host line of httpRequest, as a browser does
// for a form sent to its own site.
std::string formPost(int port, std::string_view body) {
    return httpRequest("POST", "/", port,
                       "Origin: http://127.0.0.1:" + std::to_string(port) +
                           "\r\nContent-Type: application/x-www-form-urlencoded\r\n",
                       body);
}

// The name must be given in lower case, the form in which readAnswer stores it.
std::string headerOf(const HttpAnswer& answer, const std::string& name) {
    const auto found = answer.headers.find(name);
    return found == answer.headers.end() ? std::string() : found->second;
}

HttpAnswer httpExchange(int port, std::string_view request, std::chrono::milliseconds timeout) {
    HttpConnection connection(port);
    if (!sendBytes(connection, request)) return {};
    return readAnswer(connection, timeout, request.starts_with("HEAD "));
}

std::string urlEncoded(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte, so a two-byte UTF-8 character C3h A9h becomes "%C3%A9"; a blank
        // becomes "%20", not "+".
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

// Matches the input tag to the letter, attribute order included. A missing tag or closing quote
// gives an empty string.
std::string submissionTokenOf(std::string_view page) {
    constexpr std::string_view INPUT = "<input type=\"hidden\" name=\"submission_token\" value=\"";
    const std::size_t at = page.find(INPUT);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + INPUT.size();
    const std::size_t end = page.find('"', start);
    return std::string(page.substr(start, end == std::string_view::npos ? 0 : end - start));
}

}  // namespace testsupport
