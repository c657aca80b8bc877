// The address scrkit serve listens on: --listen HOST:PORT, [IPv6]:PORT or :PORT, the host
// resolved to one numeric address, and what that address means for its visitors.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace serve {

// Where the server listens without --listen.
inline constexpr std::string_view DEFAULT_LISTEN = "127.0.0.1:8080";

// A --listen address taken apart.
struct ListenAddress {
    std::string host;  // as given, without the brackets of an IPv6 address; never empty
    int port = 0;      // 0 to 65535; 0 picks a free port
};

// The host and port of text; nothing when it is not HOST:PORT, [IPv6]:PORT or :PORT (the
// host 127.0.0.1), with the reason in error.
std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error);

// The numeric form of a host name or address ("localhost" -> "127.0.0.1"), or nothing with
// the resolver's reason in error.
std::optional<std::string> numericHost(const std::string& host, std::string& error);

// True for a numeric address of this machine's loopback interface (127.0.0.0/8, ::1).
bool isLoopback(std::string_view numericHost);
// True for the address of every interface (0.0.0.0, ::).
bool isWildcard(std::string_view numericHost);

// HOST:PORT as a URL or a Host header writes it: an IPv6 address in brackets.
std::string hostAndPort(std::string_view numericHost, int port);

}  // namespace serve
