// How often a part occurs in a text, overlapping occurrences counted: the tests of the pages
// count the markup they expect once, or never.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace testsupport
