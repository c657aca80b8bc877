#include "kit/records/postgres_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/test_names.h"

namespace {

using testsupport::PrintTo;

struct AddressCase {
    const char* title;
    std::string address;
    std::string shown;   // the address without its password
    std::string secret;  // the password it holds; "" for none
};

const AddressCase ADDRESS_CASES[] = {
    {"URI without password", "postgresql://ann@db.example/club", "postgresql://ann@db.example/club",
     ""},
    {"URI with password", "postgresql://ann:s3cret@db.example:5433/club?sslmode=verify-full",
     "postgresql://ann@db.example:5433/club?sslmode=verify-full", "s3cret"},
    {"postgres scheme in capitals", "POSTGRES://ann:pw!x@h/db", "POSTGRES://ann@h/db", "pw!x"},
    {"password without user", "postgresql://:only@h/db", "postgresql://h/db", "only"},
    {"password holding @ and /", "postgresql://ann:a@b/c@h/db", "postgresql://ann@h/db", "a@b/c"},
    {"password in the query", "postgresql:///club?host=/run/pg&password=qq%77&user=ann",
     "postgresql:///club?host=/run/pg&user=ann", "qq%77"},
    {"encoded password key", "postgresql://h/db?pass%77ord=zzz", "postgresql://h/db", "zzz"},
    {"several hosts", "postgresql://ann:pw2@h1:5432,h2:5433/db",
     "postgresql://ann@h1:5432,h2:5433/db", "pw2"},
    {"keywords", "host=db.example password=top dbname=club", "host=db.example dbname=club", "top"},
    {"quoted password", "host=h password = 'a b\\'c' dbname=d", "host=h dbname=d", "a b'c"},
    {"keywords without password", "host=/tmp dbname='my db'", "host=/tmp dbname='my db'", ""},
};

class PgAddress : public ::testing::TestWithParam<AddressCase> {};

// The shown address keeps everything but the password, which no form of it keeps.
TEST_P(PgAddress, Shown) {
    const AddressCase& c = GetParam();
    const std::string shown = kit::addressWithoutPassword(c.address);
    EXPECT_EQ(shown, c.shown);
    const std::vector<std::string> secrets = kit::passwordsInAddress(c.address);
    if (c.secret.empty()) {
        EXPECT_TRUE(secrets.empty());
        return;
    }
    EXPECT_NE(std::find(secrets.begin(), secrets.end(), c.secret), secrets.end());
    const std::string message = "failed for \"" + c.address + "\" with " + c.secret;
    const std::string cleaned = kit::withoutSecrets(message, secrets);
    EXPECT_EQ(cleaned.find(c.secret), std::string::npos) << cleaned;
}

INSTANTIATE_TEST_SUITE_P(Pg, PgAddress, ::testing::ValuesIn(ADDRESS_CASES),
                         testsupport::NameFromTitle());

// libpq decodes %XX in a URI's password: a message quoting it decoded is cleaned too.
TEST(PostgresAddress, CleansTheDecodedPasswordToo) {
    const auto secrets = kit::passwordsInAddress("postgresql://ann:p%40ss@h/db");
    EXPECT_EQ(kit::withoutSecrets("token \"p@ss\" and p%40ss", secrets), "token \"***\" and ***");
}

// The arguments keep their length, the password overwritten wherever it stands.
TEST(PostgresAddress, HidesThePasswordInTheArguments) {
    std::string uri = "postgresql://ann:pw9@h/db?password=pw9";
    std::string other = "--note=pw9";
    std::string form = "FORM";
    char* argv[] = {uri.data(), other.data(), form.data()};
    kit::hidePasswordsInArguments(3, argv, uri);
    EXPECT_EQ(uri, "postgresql://ann:***@h/db?password=***");
    EXPECT_EQ(other, "--note=***");
    EXPECT_EQ(form, "FORM");
}

TEST(PostgresAddress, TellsAUriFromKeywords) {
    EXPECT_TRUE(kit::isPostgresUri("postgresql://h/db"));
    EXPECT_TRUE(kit::isPostgresUri("Postgres://h"));
    EXPECT_FALSE(kit::isPostgresUri("host=h dbname=postgresql://"));
    EXPECT_FALSE(kit::isPostgresUri("mysql://h/db"));
}

}  // namespace
