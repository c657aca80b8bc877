// A designed form: the screen image (.SCR) and its fields (.DEF), with the label each field
// takes from the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/text_screen.h"
#include "forms/field_traits.h"

namespace forms {

// The 4000 bytes of one 80 x 25 page: character, attribute, ... row 1 first.
using Screen = std::array<std::uint8_t, console::IMAGE_BYTES>;

struct Field {
    int number = 0;  // 1 for the first record of the .DEF
    int row = 0;     // 1 to 24
    int col = 0;     // 1 to 80
    int length = 0;
    bool numeric = false;
    bool necessary = false;
    std::string label;         // CP437 bytes, as found on the screen ("Customer number")
    std::string defaultValue;  // CP437 bytes, trailing blanks removed (may exceed length)
    FieldTraits traits;        // what the form's field table says of it
};

struct Form {
    std::string name;      // as the user named it, for messages
    std::string baseName;  // the name up to the first dot of its last part
    Screen screen{};       // blanks in 07h past what the image covers
    std::vector<Field> fields;
    bool typed = false;  // the form has a field table (FORM.fields.json)
};

// Byte offset of the character of cell (row, col), 1-based, in a Screen.
constexpr std::size_t cellAt(int row, int col) {
    return static_cast<std::size_t>(console::ROW_BYTES * (row - 1) + 2 * (col - 1));
}

}  // namespace forms
