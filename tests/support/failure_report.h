// Checks a failure report as a program writes it to standard error.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

// The whole of err is "<message> in module <module> at address XXXX:XXXX" and a line end.
inline ::testing::AssertionResult isReport(const std::string& err, const std::string& message,
                                           const std::string& module) {
    const std::string start = message + " in module " + module + " at address ";
    bool sound = err.size() == start.size() + 10 && err.compare(0, start.size(), start) == 0 &&
                 err[start.size() + 4] == ':' && err.back() == '\n';
    for (std::size_t i = start.size(); sound && i < start.size() + 9; ++i) {
        sound = i == start.size() + 4 || std::isdigit(static_cast<unsigned char>(err[i])) ||
                (err[i] >= 'A' && err[i] <= 'F');
    }
    if (sound) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "standard error is \"" << err << "\"";
}

}  // namespace testsupport
