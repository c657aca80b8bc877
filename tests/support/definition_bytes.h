// Byte fixtures of field definition files (.DEF) for the tests, written without the designer's
// own encoder so that its output is checked against an independent spelling of the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One record of a .DEF. The flags are -1 (yes) or 0 (no) in a sound file; any other value
// makes an unsound one.
struct DefinitionSpec {
    std::int16_t row = 0, column = 0, length = 0;
    std::int16_t numericFlag = 0, necessaryFlag = 0;
    std::string defaultValue;  // blank-filled to 80 bytes, cut after 80
};

// The flag word of a yes or no: -1 or 0.
std::int16_t definitionFlag(bool yes);

// The bytes of a .DEF holding the records in order: column, row, length, numeric flag and
// necessary flag as little-endian words, then the default value.
std::string definitionBytes(const std::vector<DefinitionSpec>& records);

}  // namespace testsupport
