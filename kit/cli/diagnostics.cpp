/*
 * Builds scrkit's message lines and writes them to standard error, passing the text through one
 * filter for control bytes.
 */
#include "kit/cli/diagnostics.h"

#include <cstdio>
#include <string>

#include "console/failures.h"

namespace kit {

std::string failureLine(std::string_view file, int failure) {
    return std::string(file) + ": " + std::string(console::failureMessage(failure));
}

std::string shownInMessage(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the bytes C3h and A9h of a UTF-8 é would be negative, so below
        // 20h, and become "?".
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return shown;
}

std::string quotedName(std::string_view name) {
    return "\"" + shownInMessage(name) + "\"";
}

void reportError(std::string_view line) {
    // The newline goes on after the filter, which would turn it into "?".
    const std::string text = "scrkit: " + shownInMessage(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void reportErrors(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) reportError(line);
}

}  // namespace kit
