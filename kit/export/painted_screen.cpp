/*
 * Recolours the cells of each field in a copy of the form's screen, leaving the form itself and
 * the characters as they were.
 */
#include "kit/export/painted_screen.h"

#include "forms/field_colours.h"

namespace kit {

forms::Screen paintedScreen(const forms::Form& form) {
    forms::Screen screen = form.screen;
    for (const forms::Field& field : form.fields) {
        for (int col = field.col; col < field.col + field.length; ++col) {
            // The character byte comes first, so + 1 reaches the attribute.
            std::uint8_t& attribute = screen[forms::cellAt(field.row, col) + 1];
            attribute = forms::fieldColours(attribute);
        }
    }
    return screen;
}

}  // namespace kit
