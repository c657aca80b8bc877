/*
 * Recolours the field cells on a copy of a form's screen; the characters and the form itself stay
 * unchanged.
 */
#include "kit/field_paint.h"

#include <algorithm>

#include "designer/field_table.h"

namespace kit {

Screen screenWithFields(const Form& form) {
    Screen screen = form.screen;
    for (const Field& field : form.fields) {
        if (field.row < 1 || field.row > console::SCREEN_ROWS) continue;
        const int first = std::max(field.col, 1);
        const int last = std::min(field.col + field.length - 1, console::SCREEN_COLS);
        for (int col = first; col <= last; ++col) {
            // A row is 160 bytes and the attribute is a cell's second byte: row 4, column 22 gives
            // 480 + 42 + 1 = 523.
            std::uint8_t& attribute =
                screen[static_cast<std::size_t>(160 * (field.row - 1) + 2 * (col - 1) + 1)];
            attribute = designer::fieldColours(attribute);
        }
    }
    return screen;
}

}  // namespace kit
