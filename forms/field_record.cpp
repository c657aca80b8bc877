/*
 * Turns field records into the bytes of a definitions file and back. encodeRecord and decodeRecord
 * mirror one fixed layout, so a change to one needs the same change to the other. The whole-file
 * functions apply them record by record, and saving builds the full content in memory before the
 * file is replaced. No value is judged here: a row or flag out of range passes through unchanged.
 */
#include "forms/field_record.h"

#include <algorithm>

#include "console/file_replace.h"

namespace forms {

namespace {

// Stores a signed 16-bit value low byte first, as two's complement.
std::size_t putWord(std::array<std::uint8_t, FIELD_RECORD_BYTES>& bytes, std::size_t at,
                    std::int16_t value) {
    // For example, 22 is stored as 16h 00h and -1 as FFh FFh.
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
    // The five words end at offset 10, so the 80 bytes of the default value fill the record
    // exactly.
    for (const char byte : record.defaultValue) bytes[at++] = static_cast<std::uint8_t>(byte);
    return bytes;
}

FieldRecord decodeRecord(std::string_view bytes) {
    const auto wordAt = [&bytes](std::size_t at) {
        // Without the cast a byte such as FFh would be negative where char is signed, and its sign
        // bits would overwrite the high byte.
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

std::string definitionsContent(std::span<const FieldRecord> records) {
    std::string content;
    content.reserve(records.size() * FIELD_RECORD_BYTES);
    for (const FieldRecord& record : records) {
        const auto bytes = encodeRecord(record);
        content.append(bytes.begin(), bytes.end());
    }
    return content;
}

std::vector<FieldRecord> decodeDefinitions(std::string_view content) {
    std::vector<FieldRecord> records;
    // With 93 bytes the record at 0 is taken, but at 90 the end would be 180, so the loop stops.
    // Empty content gives no records.
    for (std::size_t at = 0; at + FIELD_RECORD_BYTES <= content.size(); at += FIELD_RECORD_BYTES) {
        records.push_back(decodeRecord(content.substr(at, FIELD_RECORD_BYTES)));
    }
    return records;
}

int saveDefinitionsFile(const std::string& path, std::span<const FieldRecord> records) {
    // FileUse::Record: a read-only old file is refused as the designer's record files are.
    return console::replaceFile(path, definitionsContent(records), console::FileUse::Record);
}

}  // namespace forms
