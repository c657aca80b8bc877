// The form as data entry shows it: the screen image, every field's text over its cells in
// the field colours, the field being edited in the highlight colours with the cursor in it.
#pragma once

#include <cstddef>
#include <vector>

#include "forms/form.h"
#include "kit/field_editor.h"

namespace kit {

// The page the form is drawn on, and the scratch page its boxes are drawn on.
inline constexpr int FORM_PAGE = 0;
inline constexpr int BOX_PAGE = 2;

// Draws the whole form on the display page: the image, then each field with its text
// (editors holds one per field), the active field highlighted.
void drawFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                    std::size_t active);

// Draws one field again over the screen's own cells: its text in field colours, highlighted
// when it is the field being edited.
void drawField(const forms::Form& form, const FieldEditor& editor, std::size_t index, bool active);

// Shows the cursor at the active field's edit position, in the line editor's shape for its
// mode (the last cell of a full field stands for the position after it).
void showFieldCursor(const forms::Field& field, const FieldEditor& editor);

}  // namespace kit
