/*
 * Tests decodeFormBody with tables of bodies, each with the values or the exact error text it must
 * give. The first table covers plain pairs and their faults, the second the labels accepted beside
 * the names, and the third the submission token. Values are compared only where no error is
 * expected, since those of a refused body are unusable.
 */
#include "kit/serve/form_body.h"

#include <gtest/gtest.h>

namespace serve {
namespace {

struct BodyCase {
    std::string body;
    std::vector<std::string> values;  // empty: a bad request
    std::string error;
};

TEST(FormBody, GivesEachFieldItsValueOrSaysWhyNot) {
    const std::vector<std::string> names = {"Name", "Since 2", "M\xc3\xbcnze"};
    // The second body shows that the order of the pairs is free, that hex digits may be lower
    // case, and that %26 and %3D become part of the value a&b=c. Where %0A begins an unknown name,
    // the message shows the line feed as a question mark.
    const BodyCase cases[] = {
        {"Name=Ann&Since+2=12&M%C3%BCnze=%E2%82%AC+5", {"Ann", "12", "\xe2\x82\xac 5"}, ""},
        {"M%c3%bcnze=&Since%202=&Name=a%26b%3Dc", {"a&b=c", "", ""}, ""},
        {"&Name=Ann&&Since+2&M%C3%BCnze=x&", {"Ann", "", "x"}, ""},
        {"Name=Ann&Since+2=12", {}, "the field \"M\xc3\xbcnze\" is missing"},
        {"Name=Ann&Since+2=1&M%C3%BCnze=&City=Rome", {}, "the form has no field \"City\""},
        {"Name=Ann&Since+2=1&M%C3%BCnze=&Name=Bob", {}, "the field \"Name\" is given twice"},
        {"Name=%0A&Since+2=1&M%C3%BCnze=&%0Ax=1", {}, "the form has no field \"?x\""},
        {"Name=Ann%2", {}, "the form data holds a % that is not followed by two hex digits"},
        {"Name=Ann%zz&Since+2=&M%C3%BCnze=",
         {},
         "the form data holds a % that is not followed by two hex digits"},
        {"Name=%FF&Since+2=&M%C3%BCnze=", {}, "the form data is not UTF-8 text"},
        {"Name=%C3&Since+2=&M%C3%BCnze=", {}, "the form data is not UTF-8 text"},
        {"", {}, "the field \"Name\" is missing"},
    };
    for (const BodyCase& c : cases) {
        const PostedRecord record = decodeFormBody(c.body, names);
        EXPECT_EQ(record.error, c.error) << c.body;
        if (c.error.empty()) {
            EXPECT_EQ(record.values, c.values) << c.body;
        }
    }
}

// A typed form's inputs are named by the fields' names; a post naming them by their labels,
// as earlier pages did, is taken too, a name winning over a label that spells it.
TEST(FormBody, TakesLabelsWhereNoNameIsGiven) {
    const std::vector<std::string> names = {"name", "born"};
    const std::vector<std::string> labels = {"born", "Date of birth"};
    // "born" is the name of the second field and the label of the first. In the first body it
    // therefore fills index 1; in the second, "Date of birth" leads to index 1 as well, and the
    // repeat is reported before the missing "name" is noticed.
    const BodyCase cases[] = {
        {"name=Ann&born=2024-02-29", {"Ann", "2024-02-29"}, ""},
        {"born=2024-02-29&Date+of+birth=x", {}, "the field \"Date of birth\" is given twice"},
        {"Date+of+birth=1&name=Bo", {"Bo", "1"}, ""},
        {"name=Bo&Name=Cy&born=", {}, "the form has no field \"Name\""},
    };
    for (const BodyCase& c : cases) {
        const PostedRecord record = decodeFormBody(c.body, names, labels);
        EXPECT_EQ(record.error, c.error) << c.body;
        if (c.error.empty()) {
            EXPECT_EQ(record.values, c.values) << c.body;
        }
    }
}

// The page's submission token is no field: taken apart from the values, once at most, and
// not needed.
TEST(FormBody, TakesTheSubmissionTokenApart) {
    const std::vector<std::string> names = {"Name"};
    struct TokenCase {
        std::string body;
        std::optional<std::string> token;
        std::string error;
    };
    // A token posted empty is an empty string, while one that was not posted is nullopt.
    const TokenCase cases[] = {
        {"Name=Ann&submission_token=0a1b", "0a1b", ""},
        {"submission_token=&Name=Ann", "", ""},
        {"Name=Ann", std::nullopt, ""},
        {"submission_token=1&Name=Ann&submission_token=1",
         {},
         "the submission token is given twice"},
    };
    for (const TokenCase& c : cases) {
        const PostedRecord record = decodeFormBody(c.body, names, {}, "submission_token");
        EXPECT_EQ(record.error, c.error) << c.body;
        if (!c.error.empty()) continue;
        EXPECT_EQ(record.values, std::vector<std::string>{"Ann"}) << c.body;
        EXPECT_EQ(record.token, c.token) << c.body;
    }
    // Without a tokenName the same pair is looked up as a field and refused as unknown.
    EXPECT_EQ(decodeFormBody("Name=Ann&submission_token=1", names).error,
              "the form has no field \"submission_token\"");
}

}  // namespace
}  // namespace serve
