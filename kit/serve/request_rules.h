// What a request's head must hold before the server takes it: a Host that a browser on this
// machine sends, an Origin that is the page's own, the form's content type, and a body
// length that is a plain number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace serve {

// The largest request body taken (64 KiB); a longer one is refused whole.
inline constexpr std::uint64_t BODY_LIMIT = 64 * 1024;

// True for a Host that names a loopback server on port as a browser here does:
// "127.0.0.1:PORT", "localhost:PORT", "[::1]:PORT" or listenHost:PORT (listenHost numeric),
// ASCII case aside; without ":PORT" when the port is 80. Anything else may be a page whose
// name was made to resolve to this machine.
bool loopbackHostAllowed(std::string_view host, std::string_view listenHost, int port);

// True for a POST's Origin that is ours, the scheme served ("http" or "https"), "://" and the
// request's Host (ASCII case aside), or none at all; "null", an empty one and every other
// origin are another page's.
bool originAllowed(const std::optional<std::string>& origin, std::string_view host,
                   std::string_view scheme);

// The address a reverse proxy serves the form at (--public-origin): the Origin a browser
// sends from its page ("https://forms.club.example") and the Host it names
// ("forms.club.example", with ":PORT" when the port is not the scheme's own).
struct PublicOrigin {
    std::string origin;
    std::string host;
};

// Reads an origin: "http" or "https", "://", a host name, an IPv4 address or a bracketed IPv6
// one, an optional ":PORT" (1 to 65535), an optional "/" and nothing more; ASCII case aside.
// Nothing, with why in error, for anything else (a path, a query, a user, another scheme).
std::optional<PublicOrigin> parsePublicOrigin(std::string_view url, std::string& error);

// True for application/x-www-form-urlencoded without a charset or with charset utf-8.
bool isFormContentType(std::string_view contentType);

// True for a Transfer-Encoding of chunked alone (any case), the one coding taken.
bool isChunkedOnly(std::string_view transferEncoding);

// The length a Content-Length value gives: digits only, else nothing.
std::optional<std::uint64_t> contentLength(std::string_view value);

}  // namespace serve
