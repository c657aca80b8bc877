// Where a phone on the network finds the served form: the addresses of this machine that
// others can reach, each printed under the start line with its QR code drawn in text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace serve {

// One address of one of this machine's interfaces that is up.
struct InterfaceAddress {
    std::string numeric;  // "192.0.2.7", "fd00::2"
    bool ipv6 = false;
};

// The addresses of this machine's interfaces that are up (getifaddrs), in its order.
std::vector<InterfaceAddress> interfaceAddresses();

// The URLs (scheme "http" or "https") at which other machines reach a server listening on
// host:port (numeric): for a
// wildcard host each of the interfaces' addresses that is neither loopback nor link-local
// (IPv4 ones for 0.0.0.0, both kinds for ::, which takes IPv4 too), each once; for another
// host that is not loopback, the host itself; none on a loopback host.
std::vector<std::string> reachableUrls(const std::string& host, int port,
                                       const std::vector<InterfaceAddress>& interfaces,
                                       std::string_view scheme = "http");

// The QR code of text as rows of text: two modules a character (the half blocks of ▀ ▄ █),
// dark on light in SGR colours (black on bright white, whatever the terminal's own), with
// the quiet zone of four modules around it; empty when text cannot be encoded or scrkit is
// built without libqrencode.
std::string qrCodeText(const std::string& text);

// Under the start line, on standard error when it is a terminal: each URL at which a phone
// reaches the server on host:port, and unless withoutCodes its QR code.
void printPhoneAddresses(const std::string& host, int port, bool withoutCodes,
                         std::string_view scheme = "http");

}  // namespace serve
