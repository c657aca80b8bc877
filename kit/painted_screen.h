// The form's screen as the designer shows it: every field's cells in field colours.
#pragma once

#include "console/text_screen.h"
#include "kit/form.h"

namespace kit {

// The screen with the cells of each field in their field colours (designer::fieldColours).
Screen paintedScreen(const Form& form);

// Byte offset of the character of cell (row, col), 1-based, in a Screen.
constexpr std::size_t cellAt(int row, int col) {
    return static_cast<std::size_t>(console::ROW_BYTES * (row - 1) + 2 * (col - 1));
}

}  // namespace kit
