#include "kit/serve/form_routes.h"

#include <algorithm>
#include <array>

#include "console/ascii.h"
#include "console/cp437.h"
#include "kit/export/entry_page.h"
#include "kit/export/painted_screen.h"
#include "kit/field_editor.h"
#include "kit/records/field_names.h"
#include "kit/records/field_value_check.h"
#include "kit/records/record_check.h"
#include "kit/records/text_formats.h"
#include "kit/serve/form_body.h"
#include "kit/serve/listen_address.h"
#include "kit/serve/request_rules.h"
#include "kit/serve/submission_token.h"
#include "kit/typed_field_editor.h"

namespace serve {

namespace {

constexpr const char* HTML = "text/html; charset=utf-8";
constexpr const char* TEXT = "text/plain; charset=utf-8";
constexpr const char* SCRIPT = "text/javascript; charset=utf-8";

// The methods of HTTP that are refused 405; any other than GET, HEAD and POST is not one.
constexpr std::array<std::string_view, 6> OTHER_METHODS = {"PUT",     "DELETE", "PATCH",
                                                           "OPTIONS", "TRACE",  "CONNECT"};

// The answer to a body over BODY_LIMIT: "a record is at most 64 KiB".
const std::string TOO_LONG = "a record is at most " + std::to_string(BODY_LIMIT / 1024) + " KiB";

// What the page says once the record of id N is written ("Record 3 saved"); "Record
// saved" when the output cannot tell its id.
std::string savedWords(const std::string& id) {
    return id.empty() ? "Record saved" : "Record " + id + " saved";
}

std::size_t fieldCount(const RequestHead& head, std::string_view name) {
    return static_cast<std::size_t>(std::ranges::count_if(head.fields, [name](const auto& field) {
        return console::equalIgnoringAsciiCase(field.first, name);
    }));
}

std::optional<std::string> fieldValue(const RequestHead& head, std::string_view name) {
    for (const auto& [fieldName, value] : head.fields) {
        if (console::equalIgnoringAsciiCase(fieldName, name)) return value;
    }
    return std::nullopt;
}

Answer withSecurityHeaders(Answer answer) {
    answer.headers.insert(answer.headers.begin(),
                          {{"X-Content-Type-Options", "nosniff"},
                           {"Content-Security-Policy", CONTENT_SECURITY_POLICY}});
    return answer;
}

Answer answerText(int status, const std::string& reason, bool close = false) {
    Answer answer;
    answer.status = status;
    answer.contentType = TEXT;
    answer.body = reason + "\n";
    answer.close = close;
    return withSecurityHeaders(std::move(answer));
}

Answer answerPage(const ServedForm& served, int status, const kit::EntryPage& page) {
    Answer answer;
    answer.status = status;
    answer.contentType = HTML;
    // Never kept: a page gone back to is fetched again, with a fresh submission token, so that
    // a record keyed on it is not taken for the one its old token saved.
    answer.headers.emplace_back("Cache-Control", "no-store");
    answer.body = kit::entryPage(*served.form, served.shown, served.freshValues, page);
    return withSecurityHeaders(std::move(answer));
}

// The token a page carries: the one posted, when the page answers a post; else a fresh one.
std::string pageToken(const ServedForm& served, const std::string& posted = {}) {
    if (!served.tokens) return {};
    return posted.empty() ? freshSubmissionToken() : posted;
}

// The page after a record was saved: ?saved=ID names it by its id in the output, ?saved=
// alone when the output cannot tell it.
kit::EntryPage pageAfterSave(const ServedForm& served, std::string_view query) {
    kit::EntryPage page{served.freshValues, {}, {}, false, pageToken(served)};
    std::optional<std::string> id;
    for (std::size_t start = 0; start <= query.size();) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        if (pair == "saved" || pair.starts_with("saved=")) {
            id = std::string(pair.substr(std::min<std::size_t>(6, pair.size())));
        }
        start = end + 1;
    }
    if (!id) return page;
    const bool named = !id->empty() && id->size() <= 18 && (*id)[0] != '0' &&
                       std::ranges::all_of(*id, [](char c) { return c >= '0' && c <= '9'; });
    if (!named && !id->empty()) return page;
    page.message = savedWords(*id);
    page.saved = true;
    return page;
}

}  // namespace

ServedForm servedForm(const forms::Form& form, const std::string& listenHost, int port, bool tls) {
    ServedForm served;
    served.form = &form;
    served.shown = kit::paintedScreen(form);
    for (const forms::Field& field : form.fields) {
        // Inputs are named as records name the field; an untyped form's by its label.
        served.names.push_back(kit::recordName(field));
        served.labels.push_back(console::cp437ToUtf8(field.label));
        // A typed field starts as fill's does, its default already UTF-8.
        served.freshValues.push_back(form.typed
                                         ? kit::startTypedField(field).text
                                         : console::cp437ToUtf8(kit::startField(field).text));
    }
    served.listenHost = listenHost;
    served.port = port;
    served.loopback = isLoopback(listenHost);
    served.tls = tls;
    served.tokens =
        std::ranges::find(served.names, kit::SUBMISSION_TOKEN_NAME) == served.names.end();
    return served;
}

std::optional<Answer> answerFromHead(const ServedForm& served, const RequestHead& head) {
    if (head.fields.size() > HEAD_FIELD_LIMIT) return answerUnread(431);
    const std::size_t lengths = fieldCount(head, "Content-Length");
    const std::size_t encodings = fieldCount(head, "Transfer-Encoding");
    const std::optional<std::uint64_t> declared =
        lengths == 1 ? contentLength(*fieldValue(head, "Content-Length")) : std::nullopt;
    // A body of a length that cannot be told leaves no next request to read.
    if ((encodings > 0 && (lengths > 0 || encodings > 1 ||
                           !isChunkedOnly(*fieldValue(head, "Transfer-Encoding")))) ||
        (lengths > 0 && !declared)) {
        return answerText(400, "the length of the body is not clear", true);
    }
    const std::uint64_t length = declared.value_or(0);
    const bool hasBody = encodings > 0 || length > 0;
    // A refused request's body is not read, and so ends its connection.
    const auto refuse = [hasBody](int status, const std::string& reason) {
        return answerText(status, reason, hasBody);
    };

    const bool known = head.method == "GET" || head.method == "HEAD" || head.method == "POST";
    const bool other = std::ranges::find(OTHER_METHODS, head.method) != OTHER_METHODS.end();
    if (!known && !other) return answerText(400, "the request cannot be read", true);
    const std::size_t hosts = fieldCount(head, "Host");
    if (hosts > 1) return refuse(400, "the request names more than one Host");
    const std::string host = fieldValue(head, "Host").value_or("");
    const bool publicHost = served.publicOrigin && hosts == 1 &&
                            console::equalIgnoringAsciiCase(host, served.publicOrigin->host);
    if (served.loopback && !publicHost &&
        (hosts == 0 || !loopbackHostAllowed(host, served.listenHost, served.port))) {
        return refuse(403, "this server answers requests for " +
                               hostAndPort("127.0.0.1", served.port) + " only");
    }
    if (other) {
        Answer answer = refuse(405, head.method + " is not answered here; GET, HEAD and POST are");
        answer.headers.emplace_back("Allow", "GET, HEAD, POST");
        return answer;
    }
    const std::size_t question = head.target.find('?');
    const std::string_view target = head.target;
    const std::string_view path = target.substr(0, question);
    if (path == kit::ENTRY_SCRIPT_PATH && head.method == "POST") {
        Answer answer = refuse(405, "the script is only read; GET and HEAD are answered");
        answer.headers.emplace_back("Allow", "GET, HEAD");
        return answer;
    }
    if (path != "/" && path != kit::ENTRY_SCRIPT_PATH) {
        return refuse(404,
                      "only / and " + std::string(kit::ENTRY_SCRIPT_PATH) + " are served here");
    }
    if (head.method != "POST") {
        const std::string_view query =
            question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
        Answer answer;
        if (path == kit::ENTRY_SCRIPT_PATH) {
            answer.contentType = SCRIPT;
            answer.body = std::string(kit::entryScript());
            answer = withSecurityHeaders(std::move(answer));
        } else {
            answer = answerPage(served, 200, pageAfterSave(served, query));
        }
        answer.headOnly = head.method == "HEAD";
        answer.close = hasBody;  // a body of GET or HEAD is not read
        return answer;
    }
    const std::optional<std::string> site = fieldValue(head, "Sec-Fetch-Site");
    const std::optional<std::string> origin = fieldValue(head, "Origin");
    const bool publicOrigin = served.publicOrigin && origin &&
                              console::equalIgnoringAsciiCase(*origin, served.publicOrigin->origin);
    if (fieldCount(head, "Origin") > 1 ||
        // Through the proxy's Host, only the proxy's own origin.
        (!publicOrigin &&
         (publicHost ? origin.has_value()
                     : !originAllowed(origin, host, served.tls ? "https" : "http"))) ||
        (site && console::equalIgnoringAsciiCase(*site, "cross-site"))) {
        return refuse(403, "records are taken from the form's own page only");
    }
    if (!isFormContentType(fieldValue(head, "Content-Type").value_or(""))) {
        return refuse(415, "a record is application/x-www-form-urlencoded UTF-8");
    }
    if (!hasBody && lengths == 0) return refuse(400, "the request holds no record");
    if (length > BODY_LIMIT) return refuse(413, TOO_LONG);
    return std::nullopt;
}

PostedBody takeRecord(const ServedForm& served, const std::string& body) {
    PostedRecord posted =
        decodeFormBody(body, served.names, served.labels,
                       served.tokens ? kit::SUBMISSION_TOKEN_NAME : std::string_view());
    if (!posted.error.empty()) return {answerText(400, posted.error), {}, {}};
    if (posted.token && !isSubmissionToken(*posted.token)) {
        return {answerText(400, "the submission token is not one this server gives"), {}, {}};
    }
    const std::string token = posted.token.value_or("");

    const forms::Form& form = *served.form;
    // A date input posts ISO 8601; the field's format is what the checker reads.
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        posted.values[i] = kit::fieldFormatDateText(form.fields[i], posted.values[i]);
    }
    // The record as it goes to the store: the posted UTF-8, never converted on the way.
    kit::Record record = kit::recordOfUtf8(posted.values);
    record.token = token;
    const std::vector<kit::RecordProblem> problems = kit::recordProblems(form, record);
    if (!problems.empty()) {
        kit::EntryPage page{posted.values,
                            std::vector<std::string>(form.fields.size()),
                            {},
                            false,
                            pageToken(served, token)};
        for (const kit::RecordProblem& problem : problems) {
            page.problems[problem.field] = problem.message;
        }
        return {answerPage(served, 422, page), {}, {}};
    }
    return {std::nullopt, std::move(record), std::move(posted.values)};
}

Answer answerWritten(const ServedForm& served, const std::vector<std::string>& values,
                     const std::string& token, const WriteOutcome& outcome) {
    if (!outcome.failure.empty()) {
        return answerPage(served, 503,
                          {values, {}, outcome.failure, false, pageToken(served, token)});
    }
    const std::string id = outcome.id > 0 ? std::to_string(outcome.id) : std::string();
    Answer answer = answerText(303, savedWords(id));
    answer.headers.emplace_back("Location", "/?saved=" + id);
    return answer;
}

Answer answerUnread(int status) {
    switch (status) {
        case 503:
            return answerText(503, "the server has as many connections as it takes; try again",
                              true);
        case 413:
            return answerText(413, TOO_LONG, true);
        case 431:
            return answerText(431, "the request's head is too long", true);
        default:
            return answerText(400, "the request cannot be read", true);
    }
}

}  // namespace serve
