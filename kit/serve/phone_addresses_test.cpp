#include "kit/serve/phone_addresses.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

const std::vector<InterfaceAddress> INTERFACES = {
    {"127.0.0.1", false},    {"::1", true},        {"192.0.2.7", false},
    {"169.254.3.4", false},  {"fd00::2", true},    {"fe80::fc:ff:fe00:1", true},
    {"198.51.100.9", false}, {"192.0.2.7", false},  // a second interface with the same address
};

struct UrlCase {
    const char* host;
    std::vector<std::string> urls;
};

// A phone reaches a wildcard server on the interfaces' addresses of its family (both for
// ::), never on loopback or link-local ones; another host is reached on itself.
TEST(PhoneAddresses, UrlsAPhoneCanOpen) {
    const UrlCase cases[] = {
        {"0.0.0.0", {"http://192.0.2.7:8080/", "http://198.51.100.9:8080/"}},
        {"::", {"http://192.0.2.7:8080/", "http://[fd00::2]:8080/", "http://198.51.100.9:8080/"}},
        {"192.0.2.7", {"http://192.0.2.7:8080/"}},
        {"fd00::2", {"http://[fd00::2]:8080/"}},
        {"127.0.0.1", {}},
        {"::1", {}},
    };
    for (const UrlCase& c : cases) {
        EXPECT_EQ(reachableUrls(c.host, 8080, INTERFACES), c.urls) << c.host;
    }
}

TEST(PhoneAddresses, CodeIsRowsOfHalfBlocksBlackOnWhite) {
    const std::string code = qrCodeText("http://192.0.2.7:8080/");
    if (code.empty()) GTEST_SKIP() << "built without libqrencode";
    std::vector<std::string> rows;
    for (std::size_t start = 0, end; (end = code.find('\n', start)) != std::string::npos;
         start = end + 1) {
        rows.push_back(code.substr(start, end - start));
    }
    // Version 2 (25 modules) with four of quiet zone on each side: 33 modules, 17 rows.
    ASSERT_EQ(rows.size(), 17u);
    for (const std::string& row : rows) {
        EXPECT_TRUE(row.starts_with("\x1b[30;107m    ") && row.ends_with("    \x1b[0m")) << row;
    }
    EXPECT_EQ(rows.front(), "\x1b[30;107m" + std::string(33, ' ') + "\x1b[0m");
}

}  // namespace
}  // namespace serve
