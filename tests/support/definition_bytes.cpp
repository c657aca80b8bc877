/*
 * Builds the bytes of a definitions file from plain records, each taking five two-byte words and a
 * fixed-width text, 90 bytes in all.
 */
#include "tests/support/definition_bytes.h"

namespace testsupport {

namespace {

constexpr std::size_t DEFAULT_VALUE_BYTES = 80;

void appendWord(std::string& bytes, std::int16_t value) {
    // The unsigned copy keeps the bit pattern, so -1 becomes FFh FFh.
    const auto word = static_cast<std::uint16_t>(value);
    bytes += static_cast<char>(word & 0xFF);
    bytes += static_cast<char>(word >> 8);
}

}  // namespace

std::int16_t definitionFlag(bool yes) {
    return yes ? -1 : 0;
}

std::string definitionBytes(const std::vector<DefinitionSpec>& records) {
    std::string bytes;
    for (const DefinitionSpec& record : records) {
        // Column goes first in the file, although the struct declares row first.
        appendWord(bytes, record.column);
        appendWord(bytes, record.row);
        appendWord(bytes, record.length);
        appendWord(bytes, record.numericFlag);
        appendWord(bytes, record.necessaryFlag);
        // Cutting before filling gives exactly 80 bytes whether the value is short, long or empty.
        std::string value = record.defaultValue.substr(0, DEFAULT_VALUE_BYTES);
        value.resize(DEFAULT_VALUE_BYTES, ' ');
        bytes += value;
    }
    return bytes;
}

}  // namespace testsupport
