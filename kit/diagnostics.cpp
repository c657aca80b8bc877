/*
 * Builds each message whole, prefix and newline included, so that one fwrite call sends it.
 */
#include "kit/diagnostics.h"

#include <cstdio>
#include <string>

namespace kit {

void reportError(std::string_view line) {
    std::string text = "scrkit: ";
    for (const char c : line) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative and turn into "?".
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
