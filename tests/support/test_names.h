// Names for the cases of a parameterised test, made from their titles, and how a test
// listing or a failure report shows such a case.
#pragma once

#include <cctype>
#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace testsupport {

// The letters and digits of a title, with one "_" for each run of other characters between.
inline std::string testName(std::string_view title) {
    std::string name;
    for (const char c : title) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

// A case of a parameterised test's table, known by its title.
template <typename Case>
concept TitledCase = requires(const Case& c) {
    { c.title } -> std::convertible_to<std::string_view>;
};

// Test listings and failure reports show a case by its title. A test file takes it with
// `using testsupport::PrintTo;` in the namespace of its cases, where GoogleTest looks.
template <TitledCase Case>
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.title;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: each case's test is named after its title.
struct NameFromTitle {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return testName(info.param.title);
    }
};

}  // namespace testsupport
