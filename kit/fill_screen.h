// The form as data entry shows it: the screen image, every field's text over its cells in
// the field colours, the field being edited in the highlight colours with the cursor in it.
// The text of a form with a field table is Unicode: a character code page 437 lacks is a
// glyph of the terminal layer over its cell (console::ConsoleState::glyphs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"
#include "kit/field_editor.h"

namespace kit {

// Where data entry says why it refuses a character, in light red on black: on a row no field
// covers that the terminal shows: row 25 where the terminal has it (fields stand on rows 1
// to 24), else the lowest of rows 1 to 24 without a field; nothing when every row the
// terminal shows holds a field (a box then says it).
std::optional<int> messageRow(const forms::Form& form, int terminalRows);
inline constexpr std::uint8_t MESSAGE_ATTRIBUTE = 0x0C;

// The page the form is drawn on, and the scratch page its boxes are drawn on.
inline constexpr int FORM_PAGE = 0;
inline constexpr int BOX_PAGE = 2;

// What of the record the form's page shows: each field's text as drawn, and the field drawn
// in the highlight colours.
struct DrawnForm {
    std::vector<std::string> texts;
    std::size_t active = 0;
};

// Draws the whole form on the display page: the image, then each field with its text
// (editors holds one per field), the active field highlighted; drawn remembers it.
void drawFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                    std::size_t active, DrawnForm& drawn);

// Brings the page up to the editors with work in proportion to what changed: the cells
// whose character changed in the active field, or all cells of the two fields when the
// highlight moves from one to the other.
void updateFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                      std::size_t active, DrawnForm& drawn);

// Shows the cursor at the active field's edit position, in the line editor's shape for its
// mode (the last cell of a full field stands for the position after it).
void showFieldCursor(const forms::Field& field, const FieldEditor& editor);

// The same for a field a field table describes, whose editor holds UTF-8 and counts its
// position in characters: the cursor on the cell the next character takes, its cells
// showing the text from character first on.
void showTypedFieldCursor(const forms::Field& field, const FieldEditor& editor,
                          std::size_t first = 0);

// Shows UTF-8 text over count cells of row from col on, on the form's page: a character's
// CP437 byte where code page 437 has it, else the byte 0 with the character as the cell's
// glyph (a wide one over two cells; a blank where only one cell is left for it). The cells
// past the text keep their characters and show no glyph.
void putTextCells(int row, int col, int count, std::string_view utf8);

// UTF-8 words in CP437 as a box shows them: a character code page 437 lacks as "?".
std::string boxBytes(std::string_view utf8);

// Shows UTF-8 words on a message row of the form's page (a glyph over a cell where code
// page 437 lacks the character); clearMessageLine gives the row the screen's own cells back.
void showMessageLine(const forms::Form& form, int row, std::string_view utf8);
void clearMessageLine(const forms::Form& form, int row);

}  // namespace kit
