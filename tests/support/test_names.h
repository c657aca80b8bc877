// Names for the cases of a parameterised test, made from their titles.
#pragma once

#include <cctype>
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

}  // namespace testsupport
