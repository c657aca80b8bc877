// A readable account of how two 4000-byte screens differ, for test failure messages.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// Empty when the screens are equal; else their first differing cells (at most 8), one a
// line: "row 1, col 9: 41h 07h, expected 20h 07h".
std::string screenDifferences(std::string_view actual, std::string_view expected);

}  // namespace testsupport
