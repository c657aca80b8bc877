/*
 * Checks the header rules and the origin reader with tables of accepted and refused values. Many
 * refused values differ from an accepted one in a single respect, so a loosened comparison shows
 * up as one named failure. The functions under test keep no state, so the cases do not depend on
 * their order.
 */
#include "kit/serve/request_rules.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

TEST(RequestRules, TakesOnlyTheHostNamesOfThisMachine) {
    for (const char* host :
         {"127.0.0.1:8080", "localhost:8080", "LOCALHOST:8080", "[::1]:8080", "127.0.0.2:8080"}) {
        EXPECT_TRUE(loopbackHostAllowed(host, "127.0.0.2", 8080)) << host;
    }
    // Near misses: a missing or different port, an IPv6 address without brackets, a name with a
    // closing dot, and a trailing blank, which the Host check does not trim.
    for (const char* host : {"", "127.0.0.1", "127.0.0.1:80", "localhost:8081", "::1:8080",
                             "attacker.example:8080", "localhost.:8080", "127.0.0.1:8080 "}) {
        EXPECT_FALSE(loopbackHostAllowed(host, "127.0.0.2", 8080)) << host;
    }
    // On port 80 the bare name is enough, and the IPv6 one keeps its brackets.
    EXPECT_TRUE(loopbackHostAllowed("localhost", "127.0.0.1", 80));
    EXPECT_TRUE(loopbackHostAllowed("[::1]", "::1", 80));
}

TEST(RequestRules, TakesOnlyItsOwnOrigin) {
    EXPECT_TRUE(originAllowed(std::nullopt, "127.0.0.1:8080", "http"));
    EXPECT_TRUE(originAllowed("http://127.0.0.1:8080", "127.0.0.1:8080", "http"));
    EXPECT_TRUE(originAllowed("HTTP://LocalHost:8080", "localhost:8080", "http"));
    EXPECT_TRUE(originAllowed("https://127.0.0.1:8080", "127.0.0.1:8080", "https"));
    // The last value is as long as the right origin and has the same scheme and host, so the
    // comparison of "://" is what refuses it. The one with a closing slash fails on length alone.
    for (const char* origin :
         {"null", "", "https://127.0.0.1:8080", "http://127.0.0.1:8081", "http://localhost:8080",
          "http://127.0.0.1:8080/", "http://attacker.example", "http:/x127.0.0.1:8080"}) {
        EXPECT_FALSE(originAllowed(std::string(origin), "127.0.0.1:8080", "http")) << origin;
    }
    // The same origin that passed above is refused once the server's scheme is https.
    EXPECT_FALSE(originAllowed("http://127.0.0.1:8080", "127.0.0.1:8080", "https"));
}

TEST(RequestRules, ReadsAPublicOrigin) {
    const struct {
        const char* url;
        const char* origin;
        const char* host;
    } taken[] = {
        {"https://forms.club.example", "https://forms.club.example", "forms.club.example"},
        {"HTTPS://Forms.Club.Example/", "https://forms.club.example", "forms.club.example"},
        {"https://forms.club.example:443", "https://forms.club.example", "forms.club.example"},
        {"http://10.0.0.5:8443", "http://10.0.0.5:8443", "10.0.0.5:8443"},
        {"https://[2001:db8::1]:8443", "https://[2001:db8::1]:8443", "[2001:db8::1]:8443"},
    };
    std::string error;
    // The cases cover lower-casing, the dropped slash, the dropped default port, and a port kept
    // for an IPv4 and a bracketed IPv6 host.
    for (const auto& c : taken) {
        const std::optional<PublicOrigin> read = parsePublicOrigin(c.url, error);
        ASSERT_TRUE(read) << c.url;
        EXPECT_EQ(read->origin, c.origin);
        EXPECT_EQ(read->host, c.host);
    }
    // Each value breaks one part of the grammar: the scheme, the host's characters or first
    // character, or the port, which may not be 0, above 65535, empty or zero-padded.
    for (const char* url :
         {"", "forms.club.example", "ftp://forms.club.example", "https://", "https://a/b",
          "https://a?b", "https://user@a", "https://a:0", "https://a:65536",
          "https://a:", "https://a b", "https://[zz::1]", "https://-a", "https://a:08"}) {
        EXPECT_FALSE(parsePublicOrigin(url, error)) << url;
        EXPECT_NE(error.find("--public-origin"), std::string::npos);
    }
}

TEST(RequestRules, KnowsTheFormsContentType) {
    for (const char* type :
         {"application/x-www-form-urlencoded", "Application/X-WWW-Form-Urlencoded",
          "application/x-www-form-urlencoded;charset=UTF-8",
          "application/x-www-form-urlencoded ; charset=\"utf-8\""}) {
        EXPECT_TRUE(isFormContentType(type)) << type;
    }
    // A known type with another charset or another parameter is refused, and so is a type that
    // merely begins with the right name.
    for (const char* type :
         {"", "text/plain", "multipart/form-data; boundary=x",
          "application/x-www-form-urlencoded; charset=latin1",
          "application/x-www-form-urlencoded; boundary=x", "application/x-www-form-urlencodedx"}) {
        EXPECT_FALSE(isFormContentType(type)) << type;
    }
}

TEST(RequestRules, TakesOnlyChunkedAsATransferCoding) {
    // Case and outer blanks are forgiven, a second coding on either side is not.
    EXPECT_TRUE(isChunkedOnly("chunked"));
    EXPECT_TRUE(isChunkedOnly(" Chunked"));
    for (const char* coding : {"", "gzip", "gzip, chunked", "chunked, gzip", "chunkedx"}) {
        EXPECT_FALSE(isChunkedOnly(coding)) << coding;
    }
}

TEST(RequestRules, ReadsAContentLengthOfDigitsOnly) {
    EXPECT_EQ(contentLength("0"), 0u);
    EXPECT_EQ(contentLength(" 65536"), 65536u);
    // The largest 64-bit value is still read; the last entry of the list below is one more and
    // must fail rather than wrap.
    EXPECT_EQ(contentLength("18446744073709551615"), 18446744073709551615u);
    for (const char* bad : {"", "-1", "+5", "1e3", "12 34", "0x10", "18446744073709551616"}) {
        EXPECT_FALSE(contentLength(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace serve
