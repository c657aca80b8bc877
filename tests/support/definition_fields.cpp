/*
 * Turns lists of fields into .DEF bytes and back. Writing goes through definitionBytes, while
 * reading takes the 90-byte records apart here by itself.
 */
#include "tests/support/definition_fields.h"

#include <cstddef>
#include <cstdint>

#include "tests/support/definition_bytes.h"

namespace testsupport {

std::string definitionsFile(const std::vector<FieldTraits>& fields) {
    std::vector<DefinitionSpec> records;
    for (const FieldTraits& field : fields) {
        records.push_back({static_cast<std::int16_t>(field.row),
                           static_cast<std::int16_t>(field.col),
                           static_cast<std::int16_t>(field.length), definitionFlag(field.numeric),
                           definitionFlag(field.necessary), field.defaultValue});
    }
    return definitionBytes(records);
}

std::vector<FieldTraits> fieldsOf(const std::string& definitions) {
    std::vector<FieldTraits> fields;
    const auto word = [&](std::size_t at) {
        // Low byte first and signed: FFh FFh gives -1, so a flag of yes reads as non-zero.
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(definitions[at]) |
                                         static_cast<std::uint8_t>(definitions[at + 1]) << 8);
    };
    for (std::size_t at = 0; at + 90 <= definitions.size(); at += 90) {
        std::string value = definitions.substr(at + 10, 80);
        // For a value of blanks only, npos + 1 wraps to 0 and everything is erased.
        value.erase(value.find_last_not_of(' ') + 1);
        // The record holds the column before the row, hence offset 2 ahead of offset 0.
        fields.push_back(
            {word(at + 2), word(at), word(at + 4), word(at + 6) != 0, word(at + 8) != 0, value});
    }
    return fields;
}

}  // namespace testsupport
