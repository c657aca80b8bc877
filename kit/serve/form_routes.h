// The answers of the served form, on cpp-httplib: GET and HEAD of / give the entry page,
// POST of / takes a record, GET and HEAD of /form.js give the page's script; every other
// path, method, host or origin is refused, and every answer carries its charset and the
// page's security headers.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "forms/form.h"
#include "kit/serve/connection_watch.h"
#include "kit/serve/record_writer.h"

namespace serve {

// The Content-Security-Policy of every answer: the page's own inline style and its script
// from here, nothing else loaded, the form posted only back here, never shown in another
// page's frame.
inline constexpr const char* CONTENT_SECURITY_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; form-action 'self'; "
    "base-uri 'none'; frame-ancestors 'none'";

// What the handlers answer from: the form, its page and where its records go.
struct ServedForm {
    const forms::Form* form = nullptr;
    forms::Screen shown{};                 // the screen in field colours
    std::vector<std::string> names;        // the name of each field's input, UTF-8
    std::vector<std::string> freshValues;  // the text of each input on a new record, UTF-8
    std::string listenHost;                // numeric
    int port = 0;
    bool loopback = true;  // then only the Host names of this machine are answered
    RecordWriter* writer = nullptr;
    ConnectionWatch* watch = nullptr;
};

// The form as served on listenHost:port (numeric), its records going to writer.
ServedForm servedForm(const forms::Form& form, const std::string& listenHost, int port,
                      RecordWriter& writer, ConnectionWatch& watch);

// Sets the server's handlers, limits and headers for the served form, its connections in a
// ConnectionQueue of watch.
void setUpServer(httplib::Server& server, ServedForm& served);

}  // namespace serve
