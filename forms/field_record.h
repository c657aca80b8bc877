// The field definitions file (.DEF): one 90-byte record per field, signed 16-bit words low
// byte first, no header; reading and writing its bytes (field_record.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

inline constexpr int MAX_FIELDS = 20;
inline constexpr int DEFAULT_VALUE_BYTES = 80;
inline constexpr int FIELD_RECORD_BYTES = 90;
inline constexpr std::int16_t FLAG_YES = -1;
inline constexpr std::int16_t FLAG_NO = 0;

struct FieldRecord {
    std::int16_t column = 0;
    std::int16_t row = 0;
    std::int16_t length = 0;
    std::int16_t numericFlag = 0;
    std::int16_t necessaryFlag = 0;
    std::array<char, DEFAULT_VALUE_BYTES> defaultValue{};
};

// The 90 bytes of a record as the file holds them, little-endian.
std::array<std::uint8_t, FIELD_RECORD_BYTES> encodeRecord(const FieldRecord& record);
// The record that 90 bytes of the file hold (bytes has at least FIELD_RECORD_BYTES).
FieldRecord decodeRecord(std::string_view bytes);

// The whole content of a .DEF holding the records in order.
std::string definitionsContent(std::span<const FieldRecord> records);
// Every whole record of a .DEF's content, in file order (bytes past the last one are left).
std::vector<FieldRecord> decodeDefinitions(std::string_view content);

// Replaces the .DEF at path (an existing file found already) with the records, as a whole or
// not at all. Returns 0 or the console failure number.
int saveDefinitionsFile(const std::string& path, std::span<const FieldRecord> records);

}  // namespace forms
