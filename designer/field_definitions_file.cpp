// The field definitions file: the designated fields as 90-byte records, no header.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/dos_names.h"
#include "console/failure_stop.h"
#include "console/file_replace.h"
#include "designer/field_table.h"
#include "designer/run_state.h"

namespace designer {

namespace {

// Stores a signed 16-bit value low byte first, as two's complement.
std::size_t putWord(std::array<std::uint8_t, FIELD_RECORD_BYTES>& bytes, std::size_t at,
                    std::int16_t value) {
    const auto word = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
    return at + 2;
}

}  // namespace

std::array<std::uint8_t, FIELD_RECORD_BYTES> encodeRecord(const FieldRecord& record) {
    std::array<std::uint8_t, FIELD_RECORD_BYTES> bytes{};
    std::size_t at = 0;
    at = putWord(bytes, at, record.column);
    at = putWord(bytes, at, record.row);
    at = putWord(bytes, at, record.length);
    at = putWord(bytes, at, record.numericFlag);
    at = putWord(bytes, at, record.necessaryFlag);
    for (const char byte : record.defaultValue) bytes[at++] = static_cast<std::uint8_t>(byte);
    return bytes;
}

FieldRecord decodeRecord(std::string_view bytes) {
    const auto wordAt = [&bytes](std::size_t at) {
        const auto low = static_cast<std::uint8_t>(bytes[at]);
        const auto high = static_cast<std::uint8_t>(bytes[at + 1]);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    };
    FieldRecord record;
    record.column = wordAt(0);
    record.row = wordAt(2);
    record.length = wordAt(4);
    record.numericFlag = wordAt(6);
    record.necessaryFlag = wordAt(8);
    std::copy_n(bytes.begin() + 10, DEFAULT_VALUE_BYTES, record.defaultValue.begin());
    return record;
}

void saveDefinitions(const std::string& baseName) {
    const int fieldCount = state().fieldCount;
    if (fieldCount == 0) return;  // an earlier file stays exactly as it was

    std::string content;
    content.reserve(static_cast<std::size_t>(fieldCount) * FIELD_RECORD_BYTES);
    for (int i = 0; i < fieldCount; ++i) {
        const auto record = encodeRecord(fieldTable()[static_cast<std::size_t>(i)]);
        content.append(record.begin(), record.end());
    }

    const console::ResolvedName name =
        console::resolveDosName(baseName + ".DEF", console::FileUse::Record);
    if (name.failure != 0) console::stopWithFailure(name.failure);
    // The old file is replaced as a whole, so a failed save leaves it as it was.
    const int failure = console::replaceFile(name.path, content, console::FileUse::Record);
    if (failure != 0) console::stopWithFailure(failure);
}

}  // namespace designer
