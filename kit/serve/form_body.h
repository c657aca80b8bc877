// A record as a browser posts the served form: application/x-www-form-urlencoded pairs of an
// input's name and its text, one pair for each field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

// The values of a posted record, or why the body is a bad request.
struct PostedRecord {
    std::vector<std::string> values;   // UTF-8, one per field in field order
    std::optional<std::string> token;  // the value of the input named tokenName, when posted
    std::string error;                 // why the body is a bad request; then values are unusable
};

// Decodes body ('+' a blank, %XX a byte) against the inputs' names, one per field in field
// order: each name exactly once and no other name, every name and value UTF-8. Empty pairs
// are skipped, and a pair without "=" has an empty value, as browsers read them. A field may
// also be posted under its entry in otherNames (the labels that named typed inputs before
// their names did), where no field has that name. The pair of tokenName, when it is not
// empty, is no field's: it is the page's submission token, given once at most.
PostedRecord decodeFormBody(std::string_view body, const std::vector<std::string>& names,
                            const std::vector<std::string>& otherNames = {},
                            std::string_view tokenName = {});

}  // namespace serve
