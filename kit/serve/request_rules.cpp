/*
 * Decides from single header values whether a request may be taken, and reads the public origin
 * given on the command line. The functions are pure apart from the error text of the origin
 * reader: they hold no state and can be called in any order. Host and origin checks compare whole
 * values, so a prefix or suffix match is never enough. Header values that may carry blanks around
 * them go through one trimming helper first.
 */
#include "kit/serve/request_rules.h"

#include <algorithm>
#include <charconv>

#include "console/ascii.h"
#include "kit/serve/listen_address.h"

namespace serve {

namespace {

// Cuts spaces and tabs from both ends. The result is a view into the caller's text, and an empty
// one when there is nothing but blanks.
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
        // The host helper brackets an IPv6 name, so "::1" on port 8080 is compared as
        // "[::1]:8080".
        const std::string withPort = hostAndPort(name, port);
        if (console::equalIgnoringAsciiCase(host, withPort)) return true;
        // Browsers leave out the default port of http. Cutting at the last colon keeps those
        // inside an IPv6 address: "[::1]:80" becomes "[::1]".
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

std::optional<PublicOrigin> parsePublicOrigin(std::string_view url, std::string& error) {
    // The message is written before the parsing, so each early return below already carries it;
    // success clears it at the end.
    error = "--public-origin " + std::string(url) +
            ": an origin such as https://forms.example.org, with no path";
    std::string lower;
    for (const char c : url) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    std::string_view rest = lower;
    std::string scheme;
    for (const std::string_view known : {"https://", "http://"}) {
        if (rest.starts_with(known)) {
            scheme = std::string(known.substr(0, known.size() - 3));
            rest.remove_prefix(known.size());
        }
    }
    if (scheme.empty()) return std::nullopt;
    // One closing slash is dropped. A second one, or a path, stays in rest and fails the character
    // or port tests below.
    if (rest.ends_with('/')) rest.remove_suffix(1);
    std::string_view name = rest;
    std::string_view port;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        // The shortest address, "::", puts the closing bracket at index 3.
        if (close == std::string_view::npos || close < 3) return std::nullopt;
        name = rest.substr(0, close + 1);
        const bool hex = std::all_of(name.begin() + 1, name.end() - 1, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':' || c == '.';
        });
        if (!hex) return std::nullopt;
        rest.remove_prefix(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        const std::size_t colon = rest.find(':');
        name = rest.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
        });
        if (!plain || name.front() == '.' || name.front() == '-') return std::nullopt;
        // An empty port view alone cannot tell "a" from "a:", so the colon's position decides.
        if (colon != std::string_view::npos && port.empty()) return std::nullopt;
    }
    int number = 0;
    if (!port.empty()) {
        const auto [end, failed] = std::from_chars(port.data(), port.data() + port.size(), number);
        // from_chars stops at the first character it cannot use, so the end test refuses "80x".
        // The range test refuses a negative number, which from_chars would read, and the last one
        // a leading zero, as in "08".
        if (failed != std::errc() || end != port.data() + port.size() || number < 1 ||
            number > 65535 || port.front() == '0') {
            return std::nullopt;
        }
    }
    const int schemePort = scheme == "https" ? 443 : 80;
    std::string host(name);
    if (number != 0 && number != schemePort) host += ":" + std::to_string(number);
    error.clear();
    return PublicOrigin{scheme + "://" + host, host};
}

bool isFormContentType(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    if (!console::equalIgnoringAsciiCase(trimmed(contentType.substr(0, semicolon)),
                                         "application/x-www-form-urlencoded")) {
        return false;
    }
    if (semicolon == std::string_view::npos) return true;
    // Whatever follows the first semicolon is read as one parameter, so a second parameter ends up
    // in the charset's value and the type is refused.
    const std::string_view parameter = trimmed(contentType.substr(semicolon + 1));
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !console::equalIgnoringAsciiCase(trimmed(parameter.substr(0, equals)), "charset")) {
        return false;
    }
    std::string_view charset = trimmed(parameter.substr(equals + 1));
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
        charset = charset.substr(1, charset.size() - 2);
    }
    return console::equalIgnoringAsciiCase(charset, "utf-8");
}

bool isChunkedOnly(std::string_view transferEncoding) {
    // Comparing the whole value refuses lists such as "gzip, chunked".
    return console::equalIgnoringAsciiCase(trimmed(transferEncoding), "chunked");
}

std::optional<std::uint64_t> contentLength(std::string_view value) {
    value = trimmed(value);
    std::uint64_t length = 0;
    // all_of is true of an empty range, hence the separate empty test.
    if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), length);
    // Digits alone can still overflow: 18446744073709551616, one past the largest 64-bit value,
    // gives nothing.
    if (failure != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return length;
}

}  // namespace serve
