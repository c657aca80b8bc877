/*
 * Copies the form's screen and passes the attribute byte of each cell under a field through
 * designer::fieldColours, leaving the characters and form.screen unchanged.
 */
#include "kit/painted_screen.h"

#include "designer/field_table.h"

namespace kit {

Screen paintedScreen(const Form& form) {
    Screen screen = form.screen;
    for (const Field& field : form.fields) {
        for (int col = field.col; col < field.col + field.length; ++col) {
            std::uint8_t& attribute = screen[cellAt(field.row, col) + 1];
            attribute = designer::fieldColours(attribute);
        }
    }
    return screen;
}

}  // namespace kit
