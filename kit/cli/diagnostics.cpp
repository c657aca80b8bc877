#include "kit/cli/diagnostics.h"

#include <cstdio>
#include <string>

#include "console/failures.h"

namespace kit {

std::string failureLine(std::string_view file, int failure) {
    return std::string(file) + ": " + std::string(console::failureMessage(failure));
}

void reportError(std::string_view line) {
    std::string text = "scrkit: ";
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void reportErrors(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) reportError(line);
}

}  // namespace kit
