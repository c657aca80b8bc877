#include "kit/serve/form_routes.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "console/ascii.h"
#include "console/cp437.h"
#include "kit/export/entry_page.h"
#include "kit/export/painted_screen.h"
#include "kit/field_editor.h"
#include "kit/records/record_check.h"
#include "kit/records/text_formats.h"
#include "kit/serve/connection_queue.h"
#include "kit/serve/form_body.h"
#include "kit/serve/listen_address.h"
#include "kit/serve/request_rules.h"
#include "kit/typed_field_editor.h"

namespace serve {

namespace {

using httplib::Request;
using httplib::Response;
using HandlerResponse = httplib::Server::HandlerResponse;

constexpr const char* HTML = "text/html; charset=utf-8";
constexpr const char* TEXT = "text/plain; charset=utf-8";
constexpr const char* SCRIPT = "text/javascript; charset=utf-8";
constexpr int IDLE_SECONDS = 5;

// The answer to a body over BODY_LIMIT: "a record is at most 64 KiB".
const std::string TOO_LONG = "a record is at most " + std::to_string(BODY_LIMIT / 1024) + " KiB";

// What the page says once the record of id N is written ("Record 3 saved"); "Record
// saved" when the output cannot tell its id.
std::string savedWords(const std::string& id) {
    return id.empty() ? "Record saved" : "Record " + id + " saved";
}

void answerText(Response& res, int status, const std::string& reason) {
    res.status = status;
    res.set_content(reason + "\n", TEXT);
}

std::optional<std::string> header(const Request& req, const char* name) {
    if (!req.has_header(name)) return std::nullopt;
    return req.get_header_value(name);
}

// Answers a request from its head alone when it is to be refused; false when it goes on to
// its handler. A refused request whose body is not read ends its connection.
bool answerFromHead(ServedForm& served, const Request& req, Response& res) {
    ConnectionWatch& watch = *served.watch;
    if (connectionClosing(watch)) {
        answerText(res, 400, "this connection takes no more requests");
        return true;
    }
    const std::size_t lengths = req.get_header_value_count("Content-Length");
    const std::size_t encodings = req.get_header_value_count("Transfer-Encoding");
    const std::optional<std::uint64_t> declared =
        lengths == 1 ? contentLength(req.get_header_value("Content-Length")) : std::nullopt;
    // A body of a length that cannot be told leaves no next request to read.
    if ((encodings > 0 && (lengths > 0 || encodings > 1 ||
                           !isChunkedOnly(req.get_header_value("Transfer-Encoding")))) ||
        (lengths > 0 && !declared)) {
        closeAfterAnswer(watch);
        answerText(res, 400, "the length of the body is not clear");
        return true;
    }
    const std::uint64_t length = declared.value_or(0);
    const bool hasBody = encodings > 0 || length > 0;
    const auto refuse = [&](int status, const std::string& reason) {
        if (hasBody) closeAfterAnswer(watch);
        answerText(res, status, reason);
        return true;
    };

    const std::size_t hosts = req.get_header_value_count("Host");
    if (hosts > 1) return refuse(400, "the request names more than one Host");
    const std::string host = req.get_header_value("Host");
    if (served.loopback &&
        (hosts == 0 || !loopbackHostAllowed(host, served.listenHost, served.port))) {
        return refuse(403, "this server answers requests for " +
                               hostAndPort("127.0.0.1", served.port) + " only");
    }
    if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
        res.set_header("Allow", "GET, HEAD, POST");
        return refuse(405, req.method + " is not answered here; GET, HEAD and POST are");
    }
    if (req.path == kit::ENTRY_SCRIPT_PATH && req.method == "POST") {
        res.set_header("Allow", "GET, HEAD");
        return refuse(405, "the script is only read; GET and HEAD are answered");
    }
    if (req.path != "/" && req.path != kit::ENTRY_SCRIPT_PATH) {
        return refuse(404,
                      "only / and " + std::string(kit::ENTRY_SCRIPT_PATH) + " are served here");
    }
    if (req.method != "POST") {
        requestRead(watch);
        if (hasBody) closeAfterAnswer(watch);  // a body of GET or HEAD is not read
        return false;
    }
    if (req.get_header_value_count("Origin") > 1 || !originAllowed(header(req, "Origin"), host)) {
        return refuse(403, "records are taken from the form's own page only");
    }
    if (!isFormContentType(req.get_header_value("Content-Type"))) {
        return refuse(415, "a record is application/x-www-form-urlencoded UTF-8");
    }
    if (!hasBody && lengths == 0) return refuse(400, "the request holds no record");
    if (length > BODY_LIMIT) return refuse(413, TOO_LONG);
    return false;
}

// The page after a record was saved: ?saved=ID names it by its id in the output, ?saved=
// alone when the output cannot tell it.
kit::EntryPage pageAfterSave(const ServedForm& served, const Request& req) {
    kit::EntryPage page{served.freshValues, {}, {}, false};
    if (!req.has_param("saved")) return page;
    const std::string id = req.get_param_value("saved");
    const bool named = !id.empty() && id.size() <= 18 && id[0] != '0' &&
                       std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
    if (!named && !id.empty()) return page;
    page.message = savedWords(id);
    page.saved = true;
    return page;
}

void answerPage(const ServedForm& served, Response& res, int status, const kit::EntryPage& page) {
    res.status = status;
    res.set_content(kit::entryPage(*served.form, served.shown, served.freshValues, page), HTML);
}

void takeRecord(ServedForm& served, const httplib::ContentReader& reader, Response& res) {
    std::string body;
    bool tooLong = false;
    const bool whole = reader([&body, &tooLong](const char* data, std::size_t size) {
        if (body.size() + size > BODY_LIMIT) {
            tooLong = true;
            return false;
        }
        body.append(data, size);
        return true;
    });
    requestRead(*served.watch);
    if (!whole) {
        closeAfterAnswer(*served.watch);
        if (tooLong) return answerText(res, 413, TOO_LONG);
        return answerText(res, 400, "the record was cut off");
    }
    const PostedRecord posted = decodeFormBody(body, served.names);
    if (!posted.error.empty()) return answerText(res, 400, posted.error);

    const forms::Form& form = *served.form;
    // The record as it goes to the store: the posted UTF-8, never converted on the way.
    kit::Record record = kit::recordOfUtf8(posted.values);
    const std::vector<kit::RecordProblem> problems = kit::recordProblems(form, record);
    if (!problems.empty()) {
        kit::EntryPage page{posted.values, std::vector<std::string>(form.fields.size()), {}, false};
        for (const kit::RecordProblem& problem : problems) {
            page.problems[problem.field] = problem.message;
        }
        return answerPage(served, res, 422, page);
    }
    const WriteOutcome outcome = writeRecord(*served.writer, std::move(record));
    if (!outcome.failure.empty()) {
        return answerPage(served, res, 503, {posted.values, {}, outcome.failure, false});
    }
    const std::string id = outcome.id > 0 ? std::to_string(outcome.id) : std::string();
    res.status = 303;
    res.set_header("Location", "/?saved=" + id);
    res.set_content(savedWords(id) + "\n", TEXT);
}

// The body of an error answer the library makes itself (a request line it cannot read, a
// head too long).
std::string libraryReason(int status) {
    switch (status) {
        case 400:
            return "the request cannot be read";
        case 413:
            return TOO_LONG;
        case 414:
            return "the request line is too long";
        default:
            return "the request cannot be answered";
    }
}

}  // namespace

ServedForm servedForm(const forms::Form& form, const std::string& listenHost, int port,
                      RecordWriter& writer, ConnectionWatch& watch) {
    ServedForm served;
    served.form = &form;
    served.shown = kit::paintedScreen(form);
    for (const forms::Field& field : form.fields) {
        served.names.push_back(console::cp437ToUtf8(field.label));
        // A typed field starts as fill's does, its default already UTF-8.
        served.freshValues.push_back(form.typed
                                         ? kit::startTypedField(field).text
                                         : console::cp437ToUtf8(kit::startField(field).text));
    }
    served.listenHost = listenHost;
    served.port = port;
    served.loopback = isLoopback(listenHost);
    served.writer = &writer;
    served.watch = &watch;
    return served;
}

void setUpServer(httplib::Server& server, ServedForm& served) {
    ConnectionWatch& watch = *served.watch;
    // The library owns the queue it is given.
    server.new_task_queue = [&watch] { return std::make_unique<ConnectionQueue>(watch).release(); };
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"Content-Security-Policy", CONTENT_SECURITY_POLICY}});
    server.set_keep_alive_timeout(IDLE_SECONDS);
    server.set_read_timeout(IDLE_SECONDS);
    server.set_write_timeout(IDLE_SECONDS);
    server.set_payload_max_length(BODY_LIMIT);

    server.set_pre_routing_handler([&served](const Request& req, Response& res) {
        return answerFromHead(served, req, res) ? HandlerResponse::Handled
                                                : HandlerResponse::Unhandled;
    });
    server.set_expect_100_continue_handler([&served](const Request& req, Response& res) {
        return answerFromHead(served, req, res) ? res.status : 100;
    });
    server.Get("/", [&served](const Request& req, Response& res) {
        answerPage(served, res, 200, pageAfterSave(served, req));
    });
    server.Get(std::string(kit::ENTRY_SCRIPT_PATH), [](const Request&, Response& res) {
        res.set_content(std::string(kit::entryScript()), SCRIPT);
    });
    server.Post("/",
                [&served](const Request&, Response& res, const httplib::ContentReader& reader) {
                    takeRecord(served, reader, res);
                });
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([&watch](const Request&, Response& res) {
            if (!res.body.empty()) return HandlerResponse::Unhandled;
            closeAfterAnswer(watch);  // after a request it cannot read, nothing can be
            answerText(res, res.status, libraryReason(res.status));
            return HandlerResponse::Handled;
        }));
    server.set_logger([&watch](const Request&, const Response&) { answerWritten(watch); });
}

}  // namespace serve
