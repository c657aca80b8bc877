// A small HTTP/1.1 client over loopback for the tests and benchmarks of scrkit serve: raw
// request bytes out, the answer read back as sent, so that broken requests can be sent too.
// Only 127.0.0.1 is ever connected to.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace testsupport {

// An answer as read from the connection.
struct HttpAnswer {
    int status = 0;  // 0: no whole answer came (closed, reset or timed out)
    std::map<std::string, std::string>
        headers;  // by lower-case name; a repeated one joined by ", "
    std::string body;
};

// One connection to 127.0.0.1; closed when it goes out of scope.
struct HttpConnection {
    int fd = -1;
    std::string unread;  // received after the last answer read
    explicit HttpConnection(int port);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;
};

// Sends all of bytes; false when the connection refused them.
bool sendBytes(HttpConnection& connection, std::string_view bytes);

// Reads one answer within timeout: status line, headers, and a body of its Content-Length
// (none for the answer to a HEAD).
HttpAnswer readAnswer(HttpConnection& connection, std::chrono::milliseconds timeout,
                      bool toHead = false);

// True when the server closes the connection within timeout (anything it sends is dropped).
bool closedWithin(HttpConnection& connection, std::chrono::milliseconds timeout);

// A request: method and target, Host 127.0.0.1:port, the extra header lines (each ending in
// CR LF), and a body with its Content-Length when it is not empty.
std::string httpRequest(std::string_view method, std::string_view target, int port,
                        std::string_view extraHeaders = "", std::string_view body = "");

// A POST of a urlencoded body to / with our own Origin.
std::string formPost(int port, std::string_view body);

// The value of the answer's header of that lower-case name; empty when it has none.
std::string headerOf(const HttpAnswer& answer, const std::string& name);

// Sends request on a connection of its own and reads the answer.
HttpAnswer httpExchange(int port, std::string_view request,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The text %-encoded for a urlencoded body: letters, digits and "-._~" as they are.
std::string urlEncoded(std::string_view text);

// The submission token a served page carries in its hidden input; empty when it has none.
std::string submissionTokenOf(std::string_view page);

}  // namespace testsupport
