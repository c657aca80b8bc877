/*
 * Checks the splitting of --listen texts and the tests on numeric addresses, all without the
 * resolver, so the results do not depend on the machine's network setup.
 */
#include "kit/serve/listen_address.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

struct ListenCase {
    const char* text;
    std::string host;  // empty: refused
    int port;
};

TEST(ListenAddress, TakesHostPortIpv6AndPortAlone) {
    // The ports include both ends of the range, 0 and 65535, and the first value beyond each, -1
    // and 65536.
    const ListenCase cases[] = {
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {":0", "127.0.0.1", 0},
        {"[::1]:443", "::1", 443},
        {"localhost:65535", "localhost", 65535},
        {"0.0.0.0:80", "0.0.0.0", 80},
        {"8080", "", 0},
        {"::1:8080", "", 0},
        {"[::1]8080", "", 0},
        {"[::1]", "", 0},
        {"host:", "", 0},
        {"host:65536", "", 0},
        {"host:-1", "", 0},
        {"host:8o", "", 0},
        {"[]:80", "", 0},
    };
    for (const ListenCase& c : cases) {
        std::string error;
        const std::optional<ListenAddress> address = parseListenAddress(c.text, error);
        // ASSERT ends the test on a mismatch, so address is not dereferenced below when it is
        // empty.
        ASSERT_EQ(address.has_value(), !c.host.empty()) << c.text;
        if (!address) {
            EXPECT_TRUE(error.starts_with(std::string("--listen ") + c.text + ": ")) << error;
            continue;
        }
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(ListenAddress, KnowsLoopbackAndWildcardAddresses) {
    for (const char* loopback : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(isLoopback(loopback)) << loopback;
    }
    for (const char* other : {"0.0.0.0", "::", "10.0.0.1", "128.0.0.1", "::2", "localhost"}) {
        EXPECT_FALSE(isLoopback(other)) << other;
    }
    EXPECT_TRUE(isWildcard("0.0.0.0"));
    EXPECT_TRUE(isWildcard("::"));
    EXPECT_FALSE(isWildcard("127.0.0.1"));
    EXPECT_EQ(hostAndPort("::1", 80), "[::1]:80");
    EXPECT_EQ(hostAndPort("127.0.0.1", 0), "127.0.0.1:0");
}

}  // namespace
}  // namespace serve
