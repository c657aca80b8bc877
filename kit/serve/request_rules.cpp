#include "kit/serve/request_rules.h"

#include <algorithm>
#include <charconv>

#include "console/ascii.h"
#include "kit/serve/listen_address.h"

namespace serve {

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool loopbackHostAllowed(std::string_view host, std::string_view listenHost, int port) {
    for (const std::string_view name :
         {std::string_view("127.0.0.1"), std::string_view("localhost"), std::string_view("::1"),
          listenHost}) {
        const std::string withPort = hostAndPort(name, port);
        if (console::equalIgnoringAsciiCase(host, withPort)) return true;
        if (port == 80 &&
            console::equalIgnoringAsciiCase(host, withPort.substr(0, withPort.rfind(':')))) {
            return true;
        }
    }
    return false;
}

bool originAllowed(const std::optional<std::string>& origin, std::string_view host,
                   std::string_view scheme) {
    if (!origin) return true;
    const std::string_view value = *origin;
    const std::size_t prefix = scheme.size() + 3;
    return value.size() == prefix + host.size() &&
           console::equalIgnoringAsciiCase(value.substr(0, scheme.size()), scheme) &&
           value.substr(scheme.size(), 3) == "://" &&
           console::equalIgnoringAsciiCase(value.substr(prefix), host);
}

bool isFormContentType(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    if (!console::equalIgnoringAsciiCase(trimmed(contentType.substr(0, semicolon)),
                                         "application/x-www-form-urlencoded")) {
        return false;
    }
    if (semicolon == std::string_view::npos) return true;
    const std::string_view parameter = trimmed(contentType.substr(semicolon + 1));
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !console::equalIgnoringAsciiCase(trimmed(parameter.substr(0, equals)), "charset")) {
        return false;
    }
    std::string_view charset = trimmed(parameter.substr(equals + 1));
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
        charset = charset.substr(1, charset.size() - 2);
    }
    return console::equalIgnoringAsciiCase(charset, "utf-8");
}

bool isChunkedOnly(std::string_view transferEncoding) {
    return console::equalIgnoringAsciiCase(trimmed(transferEncoding), "chunked");
}

std::optional<std::uint64_t> contentLength(std::string_view value) {
    value = trimmed(value);
    std::uint64_t length = 0;
    if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (failure != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return length;
}

}  // namespace serve
