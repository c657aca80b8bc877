/*
 * Turns a listening address into the URLs another machine can open, and prints them on standard
 * error with QR codes. The system's interface list is read in one step and filtered in another
 * that takes it as an argument, so the filtering runs just as well on a fixed list. Printing
 * chains the two and draws a code for each URL that comes through. Nothing is kept between calls,
 * so the addresses are those of the moment of printing.
 */
#include "kit/serve/phone_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#ifdef HAVE_QRENCODE
#include <qrencode.h>
#endif

#include "kit/cli/diagnostics.h"
#include "kit/serve/listen_address.h"

namespace serve {

namespace {

// Link-local addresses (169.254.0.0/16, fe80::/10) name an interface only with its zone,
// which a phone's browser does not take.
bool isLinkLocal(const InterfaceAddress& address) {
    if (!address.ipv6) return address.numeric.starts_with("169.254.");
    in6_addr bytes{};
    // Text that does not parse counts as not link-local. The mask 0xc0 compares just the top two
    // bits of the second byte, as the /10 prefix asks: fe80 to febf match, fec0 does not.
    return ::inet_pton(AF_INET6, address.numeric.c_str(), &bytes) == 1 &&
           bytes.s6_addr[0] == 0xfe && (bytes.s6_addr[1] & 0xc0) == 0x80;
}

}  // namespace

std::vector<InterfaceAddress> interfaceAddresses() {
    std::vector<InterfaceAddress> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An entry may carry no address at all, so the null test must come before the family is
        // read.
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0) continue;
        const int family = entry->ifa_addr->sa_family;
        char numeric[INET6_ADDRSTRLEN] = {};
        const void* bytes = nullptr;
        if (family == AF_INET) {
            bytes = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        } else if (family == AF_INET6) {
            bytes = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
        } else {
            continue;
        }
        // The IPv6 zone sits in the sockaddr, not in the bytes converted here, so numeric never
        // holds a "%eth0" suffix.
        if (::inet_ntop(family, bytes, numeric, sizeof numeric) != nullptr) {
            addresses.push_back({numeric, family == AF_INET6});
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

std::vector<std::string> reachableUrls(const std::string& host, int port,
                                       const std::vector<InterfaceAddress>& interfaces,
                                       std::string_view scheme) {
    std::vector<std::string> urls;
    const std::string prefix = std::string(scheme) + "://";
    if (isLoopback(host)) return urls;
    if (!isWildcard(host)) return {prefix + hostAndPort(host, port) + "/"};
    const bool anyFamily = host.find(':') != std::string::npos;
    for (const InterfaceAddress& address : interfaces) {
        if ((address.ipv6 && !anyFamily) || isLoopback(address.numeric) || isLinkLocal(address)) {
            continue;
        }
        std::string url = prefix + hostAndPort(address.numeric, port) + "/";
        // The linear search drops repeats while keeping the interfaces' order, which a sorted set
        // would lose.
        if (std::ranges::find(urls, url) == urls.end()) urls.push_back(std::move(url));
    }
    return urls;
}

std::string qrCodeText(const std::string& text) {
#ifndef HAVE_QRENCODE
    (void)text;
    return {};
#else
    // Version 0 lets the library pick the smallest code that holds the text; the pointer frees the
    // code on each way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return {};
    constexpr int QUIET_ZONE = 4;
    const int width = code->width;
    // Takes coordinates that count the quiet zone, so x = 4 is module 0. Outside the code the
    // answer is light, and the range tests must precede the array read. The lowest bit of a
    // module's byte is its colour.
    const auto dark = [&](int x, int y) {
        x -= QUIET_ZONE;
        y -= QUIET_ZONE;
        return x >= 0 && y >= 0 && x < width && y < width && (code->data[y * width + x] & 1) != 0;
    };
    const int side = width + 2 * QUIET_ZONE;
    std::string rows;
    // A text row covers module rows y and y + 1. A code's width is odd, so side is too, and the
    // last row has no lower half: with side 33, y = 32 leaves bottom false.
    for (int y = 0; y < side; y += 2) {
        rows += "\x1b[30;107m";
        for (int x = 0; x < side; ++x) {
            const bool top = dark(x, y);
            const bool bottom = y + 1 < side && dark(x, y + 1);
            rows += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        rows += "\x1b[0m\n";
    }
    return rows;
#endif
}

void printPhoneAddresses(const std::string& host, int port, bool withoutCodes,
                         std::string_view scheme) {
    if (::isatty(STDERR_FILENO) == 0) return;
    for (const std::string& url : reachableUrls(host, port, interfaceAddresses(), scheme)) {
        kit::reportError("a phone on the network opens " + url);
        if (!withoutCodes) std::fputs(qrCodeText(url).c_str(), stderr);
    }
}

}  // namespace serve
