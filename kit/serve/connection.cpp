#include "kit/serve/connection.h"

#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <optional>
#include <type_traits>
#include <utility>

#include "console/ascii.h"
#include "kit/serve/request_rules.h"

namespace serve {

namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using namespace std::chrono_literals;

// A request's head and body arrive within this of the first byte awaited.
constexpr auto REQUEST_DEADLINE = 10s;
// A keep-alive connection that sends no byte of its next request for this long is closed.
constexpr auto IDLE_LIMIT = 5s;
// An answer is written within this.
constexpr auto ANSWER_DEADLINE = 10s;
// Once the last answer is out, what the client still sends is read and dropped for at most
// this long, so that the answer is not lost to a reset.
constexpr auto LINGER = 2s;
constexpr std::uint32_t HEAD_LIMIT = 8 * 1024;

using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using Response = http::response<http::string_body>;

bool expectsContinue(const RequestHead& head) {
    for (const auto& [name, value] : head.fields) {
        if (name.size() == 6 && console::lowerAscii(name[0]) == 'e' &&
            std::ranges::equal(name, std::string_view("expect"),
                               [](char a, char b) { return console::lowerAscii(a) == b; })) {
            std::string lower = value;
            for (char& c : lower) c = console::lowerAscii(c);
            return lower == "100-continue";
        }
    }
    return false;
}

void setResponse(Response& response, Answer answer, bool keepAlive) {
    response = Response();
    response.version(11);
    response.result(static_cast<unsigned>(answer.status));
    response.set(http::field::content_type, answer.contentType);
    for (auto& [name, value] : answer.headers) response.set(name, std::move(value));
    response.body() = std::move(answer.body);
    response.prepare_payload();
    if (answer.headOnly) response.body().clear();  // the length stays that of the page
    response.keep_alive(keepAlive);
}

// True for a fault of the request itself, which is answered; false when the client has gone
// or let the deadline pass, when nobody is left to answer.
bool isRequestFault(const beast::error_code& error) {
    return error.category() == beast::http::make_error_code(http::error::bad_target).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

// One connection of Stream (a TCP stream, or TLS over one), from accept to close.
template <typename Stream>
struct Connection : std::enable_shared_from_this<Connection<Stream>> {
    Stream stream;
    OpenConnections& open;
    std::uint64_t id;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> headParser;
    std::optional<http::request_parser<http::string_body>> bodyParser;
    Response response;
    bool keepAlive = false;  // as the request asks
    bool closing = false;    // the answer being written is the last
    bool idle = false;       // waiting for the first byte of a request

    template <typename... Args>
    Connection(OpenConnections& connections, std::uint64_t number, Args&&... args)
        : stream(std::forward<Args>(args)...), open(connections), id(number) {}
    ~Connection() {
        const std::lock_guard<std::mutex> lock(open.mutex);
        open.closeIfIdle.erase(id);
    }

    beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream); }

    void start() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            tcp().expires_after(REQUEST_DEADLINE);
            stream.async_handshake(net::ssl::stream_base::server,
                                   [self = this->shared_from_this()](beast::error_code error) {
                                       if (error) return self->end();
                                       self->awaitRequest();
                                   });
        } else {
            awaitRequest();
        }
    }

    void awaitRequest() {
        if (buffer.size() > 0) return readHead();
        // Set before closeIfIdle is posted to this connection's strand: either that finds it
        // idle, or this finds the server stopping.
        if (open.stopping) return end();
        buffer.shrink_to_fit();  // an idle connection holds no buffer
        idle = true;
        tcp().expires_after(IDLE_LIMIT);
        stream.async_read_some(buffer.prepare(512), [self = this->shared_from_this()](
                                                        beast::error_code error, std::size_t size) {
            self->idle = false;
            if (error) return self->end();
            self->buffer.commit(size);
            self->readHead();
        });
    }

    void closeIfIdle() {
        if (idle) tcp().cancel();
    }

    void readHead() {
        tcp().expires_after(REQUEST_DEADLINE);
        headParser.emplace();
        headParser->header_limit(HEAD_LIMIT);
        http::async_read_header(stream, buffer, *headParser,
                                [self = this->shared_from_this()](
                                    beast::error_code error, std::size_t) { self->onHead(error); });
    }

    void onHead(beast::error_code error) {
        if (error == http::error::header_limit) return send(answerUnread(431));
        if (error) return isRequestFault(error) ? send(answerUnread(400)) : end();
        const auto& request = headParser->get();
        keepAlive = request.keep_alive();
        RequestHead head;
        const auto text = [](beast::string_view view) {
            return std::string(view.data(), view.size());
        };
        head.method = text(request.method_string());
        head.target = text(request.target());
        for (const auto& field : request) {
            head.fields.emplace_back(text(field.name_string()), text(field.value()));
        }
        if (std::optional<Answer> answer = answerFromHead(*open.served, head)) {
            return send(std::move(*answer));
        }
        bodyParser.emplace(std::move(*headParser));
        bodyParser->body_limit(BODY_LIMIT);
        if (!expectsContinue(head)) return readBody();
        // The client waits for this before it sends the body.
        auto interim =
            std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        http::async_write(
            stream, *interim,
            [self = this->shared_from_this(), interim](beast::error_code failed, std::size_t) {
                if (failed) return self->end();
                self->readBody();
            });
    }

    void readBody() {
        http::async_read(stream, buffer, *bodyParser,
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             self->onBody(error);
                         });
    }

    void onBody(beast::error_code error) {
        if (error == http::error::body_limit) return send(answerUnread(413));
        if (error) return isRequestFault(error) ? send(answerUnread(400)) : end();
        PostedBody posted = takeRecord(*open.served, bodyParser->get().body());
        bodyParser.reset();
        if (posted.answer) return send(std::move(*posted.answer));
        tcp().expires_never();
        // The answer waits for the batch; the connection holds no thread meanwhile.
        const auto work =
            net::prefer(stream.get_executor(), net::execution::outstanding_work.tracked);
        std::string token = posted.record.token;
        submitRecord(*open.writer, std::move(posted.record),
                     [self = this->shared_from_this(), work, values = std::move(posted.values),
                      token = std::move(token)](const WriteOutcome& outcome) {
                         net::post(work, [self, values, token, outcome] {
                             self->send(answerWritten(*self->open.served, values, token, outcome));
                         });
                     });
    }

    void send(Answer answer) {
        // When the server stops, requests already read are still answered, then no more.
        closing = answer.close || !keepAlive || (open.stopping && buffer.size() == 0);
        setResponse(response, std::move(answer), !closing);
        tcp().expires_after(ANSWER_DEADLINE);
        http::async_write(stream, response,
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                              // What the request and its answer took is given back (a
                              // string moved over keeps its capacity; shrinking frees it).
                              self->response.body().clear();
                              self->response.body().shrink_to_fit();
                              self->response = Response();
                              self->headParser.reset();
                              if (error) return self->end();
                              if (self->closing) return self->finish();
                              self->awaitRequest();
                          });
    }

    // Ends the connection after its last answer: nothing more is read as a request.
    void finish() {
        tcp().expires_after(LINGER);
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            stream.async_shutdown(
                [self = this->shared_from_this()](beast::error_code) { self->end(); });
        } else {
            beast::error_code ignored;
            tcp().socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
            drain();
        }
    }

    void drain() {
        buffer.clear();
        stream.async_read_some(buffer.prepare(4096), [self = this->shared_from_this()](
                                                         beast::error_code error, std::size_t) {
            if (error) return self->end();
            self->drain();
        });
    }

    void end() {
        beast::error_code ignored;
        tcp().socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
        tcp().close();
    }
};

// A connection past the limit: answered 503, then closed.
struct Refusal : std::enable_shared_from_this<Refusal> {
    beast::tcp_stream stream;
    Response response;
    beast::flat_buffer dropped;

    explicit Refusal(net::ip::tcp::socket socket) : stream(std::move(socket)) {}

    void start() {
        setResponse(response, answerUnread(503), false);
        stream.expires_after(LINGER);
        http::async_write(
            stream, response, [self = shared_from_this()](beast::error_code error, std::size_t) {
                beast::error_code ignored;
                if (error) return self->stream.close();
                self->stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
                self->drain();
            });
    }

    void drain() {
        dropped.clear();
        stream.async_read_some(dropped.prepare(4096),
                               [self = shared_from_this()](beast::error_code error, std::size_t) {
                                   if (error) return self->stream.close();
                                   self->drain();
                               });
    }
};

template <typename Stream, typename... Args>
void startConnection(OpenConnections& open, std::uint64_t id, Args&&... args) {
    auto connection = std::make_shared<Connection<Stream>>(open, id, std::forward<Args>(args)...);
    {
        const std::lock_guard<std::mutex> lock(open.mutex);
        open.closeIfIdle[id] = [weak = std::weak_ptr<Connection<Stream>>(connection)] {
            if (const auto self = weak.lock()) {
                net::post(self->stream.get_executor(), [self] { self->closeIfIdle(); });
            }
        };
    }
    connection->start();
}

}  // namespace

void serveConnection(OpenConnections& open, net::ip::tcp::socket socket) {
    std::uint64_t id = 0;
    {
        const std::lock_guard<std::mutex> lock(open.mutex);
        if (open.stopping) return;
        if (open.closeIfIdle.size() >= open.limit) {
            id = 0;
        } else {
            id = ++open.nextId;
            open.closeIfIdle[id] = [] {};  // counted from now on
        }
    }
    if (id == 0) {
        std::make_shared<Refusal>(std::move(socket))->start();
        return;
    }
    beast::error_code ignored;
    socket.set_option(net::ip::tcp::no_delay(true), ignored);
    if (open.tls) {
        startConnection<TlsStream>(open, id, std::move(socket), *open.tls);
    } else {
        startConnection<beast::tcp_stream>(open, id, std::move(socket));
    }
}

void stopConnections(OpenConnections& open) {
    std::vector<std::function<void()>> closers;
    {
        const std::lock_guard<std::mutex> lock(open.mutex);
        open.stopping = true;
        for (const auto& [id, close] : open.closeIfIdle) closers.push_back(close);
    }
    for (const std::function<void()>& close : closers) close();
}

}  // namespace serve
