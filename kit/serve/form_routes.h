// The answers of the served form, each a pure function of the request: GET and HEAD of /
// give the entry page, POST of / takes a record, GET and HEAD of /form.js give the page's
// script; every other path, method, host or origin is refused, and every answer carries its
// charset and the page's security headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/form.h"
#include "kit/serve/record_writer.h"
#include "kit/serve/request_rules.h"

namespace serve {

// The Content-Security-Policy of every answer: the page's own inline style and its script
// from here, nothing else loaded, the form posted only back here, never shown in another
// page's frame.
inline constexpr const char* CONTENT_SECURITY_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; form-action 'self'; "
    "base-uri 'none'; frame-ancestors 'none'";

// The most header fields a request's head may hold.
inline constexpr std::size_t HEAD_FIELD_LIMIT = 100;

// What the answers are made from: the form, its page and where it is served.
struct ServedForm {
    const forms::Form* form = nullptr;
    forms::Screen shown{};                 // the screen in field colours
    std::vector<std::string> names;        // the name of each field's input, UTF-8
    std::vector<std::string> labels;       // each field's label, which a post may name it by
    std::vector<std::string> freshValues;  // the text of each input on a new record, UTF-8
    std::string listenHost;                // numeric
    int port = 0;
    bool loopback = true;  // then only the Host names of this machine are answered
    bool tls = false;      // served over TLS: the page's own origin is https://
    std::optional<PublicOrigin> publicOrigin;  // --public-origin: its Host and Origin taken too
    bool tokens = true;  // pages carry a submission token: no field's input is named as it is
};

// A request's head as read: method, target and header fields, as sent and in order.
struct RequestHead {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> fields;
};

// An answer to send.
struct Answer {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;  // beside the Content-Type
    std::string body;
    bool headOnly = false;  // to a HEAD: the Content-Length of body, and no body
    bool close = false;     // the connection ends after it: the rest is not read
};

// A POSTed body, read: the answer now, or a sound record (with the submission token it was
// posted with, if any) to write first.
struct PostedBody {
    std::optional<Answer> answer;
    kit::Record record;               // when there is no answer yet
    std::vector<std::string> values;  // as typed, UTF-8, for the page after a failed write
};

// The form as served on listenHost:port (numeric), over TLS or not.
ServedForm servedForm(const forms::Form& form, const std::string& listenHost, int port, bool tls);

// The answer a request gets from its head alone; nothing for a POST whose body is to be read.
std::optional<Answer> answerFromHead(const ServedForm& served, const RequestHead& head);

// What a POST's body leads to: a submission token not of the form the server makes is a bad
// request (400); a record without one (from an older page) is taken as a new record.
PostedBody takeRecord(const ServedForm& served, const std::string& body);

// The answer to a POST once its record's batch is written, or has failed: a 303 to the page
// that names the record's id (the first record of its token, when a database held the token
// already); or the page again with the values typed and the token posted, so that sending it
// again cannot make a second record of one whose write did go through.
Answer answerWritten(const ServedForm& served, const std::vector<std::string>& values,
                     const std::string& token, const WriteOutcome& outcome);

// The answer given without reading on: to a request that cannot be read (400), whose body is
// too long (413) or whose head is (431), or to a connection past the server's limit (503);
// the connection ends after it.
Answer answerUnread(int status);

}  // namespace serve
