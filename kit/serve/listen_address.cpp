/*
 * Takes a --listen text apart, resolves its host and classifies the numeric result.
 * parseListenAddress looks only at brackets and colons, so a host name stays as typed until
 * numericHost asks the resolver. The remaining functions do no lookup and expect the numeric form;
 * to them a name such as localhost is neither loopback nor wildcard.
 */
#include "kit/serve/listen_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <charconv>

namespace serve {

namespace {

std::optional<int> portNumber(std::string_view text) {
    int port = -1;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first character that is no digit, so "8o" parses as 8 and only the
    // end check refuses it. "-1" and "65536" parse whole and fail the range.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || port < 0 ||
        port > 65535) {
        return std::nullopt;
    }
    return port;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error) {
    std::string_view host;
    std::string_view port;
    if (text.starts_with("[")) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            error = "--listen " + std::string(text) + ": an IPv6 address is [ADDRESS]:PORT";
            return std::nullopt;
        }
        // In "[::1]:443" the bracket closes at 4, so the host is the 3 characters from 1 and the
        // port starts at 6.
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        // A first colon that is not the last means there are several, and "::1:8080" does not show
        // where its port begins.
        if (colon == std::string_view::npos || text.find(':') != colon) {
            error = "--listen " + std::string(text) + ": not HOST:PORT, [IPv6]:PORT or :PORT";
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // The default is for ":PORT" alone; "[]:80" keeps its empty host and is refused below.
        if (host.empty()) host = "127.0.0.1";
    }
    const std::optional<int> number = portNumber(port);
    if (host.empty() || !number) {
        error = "--listen " + std::string(text) + ": " +
                (host.empty() ? "no address" : "the port is a number from 0 to 65535");
        return std::nullopt;
    }
    return ListenAddress{std::string(host), *number};
}

std::optional<std::string> numericHost(const std::string& host, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int failure = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); failure != 0) {
        error = host + ": " + ::gai_strerror(failure);
        return std::nullopt;
    }
    char numeric[NI_MAXHOST];
    // Only the first address found is used, and the list is freed before the result is tested, so
    // both outcomes release it.
    const int failure = ::getnameinfo(found->ai_addr, found->ai_addrlen, numeric, sizeof numeric,
                                      nullptr, 0, NI_NUMERICHOST);
    ::freeaddrinfo(found);
    if (failure != 0) {
        error = host + ": " + ::gai_strerror(failure);
        return std::nullopt;
    }
    return std::string(numeric);
}

bool isLoopback(std::string_view numericHost) {
    const std::string host(numericHost);
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) != 1) return false;
    // An IPv4 address mapped into IPv6 sits in bytes 12 to 15, so byte 12 is its first octet.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    return IN6_IS_ADDR_LOOPBACK(&v6);
}

bool isWildcard(std::string_view numericHost) {
    const std::string host(numericHost);
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return v4.s_addr == INADDR_ANY;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_UNSPECIFIED(&v6);
}

std::string hostAndPort(std::string_view numericHost, int port) {
    const bool ipv6 = numericHost.find(':') != std::string_view::npos;
    return (ipv6 ? "[" + std::string(numericHost) + "]" : std::string(numericHost)) + ":" +
           std::to_string(port);
}

}  // namespace serve
