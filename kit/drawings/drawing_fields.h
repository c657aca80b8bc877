// The fields a drawing marks with runs of one character, as scrkit make --fields finds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/field_record.h"
#include "forms/form.h"

namespace kit {

// The fields of a drawing, or why they make no sound .DEF.
struct DrawnFields {
    // One record for each run of the character on a row, left to right, top to bottom: not
    // numeric, not necessary, a blank default.
    std::vector<forms::FieldRecord> records;
    // Empty when the records make a sound .DEF. Else what forms::checkDefinitions finds in
    // them ("FORM.DEF: 23 records, more than 20"), then each run, "FORM.DEF: record 21: row
    // 25, column 3, length 5"; or "FORM.DEF: no run of '_' for a field".
    std::vector<std::string> problems;
};

// The runs of fieldCharacter (a CP437 byte) on the screen; definitionsName names the .DEF
// they would make in the problems.
DrawnFields fieldsFromDrawing(const forms::Screen& screen, std::uint8_t fieldCharacter,
                              std::string_view definitionsName);

}  // namespace kit
