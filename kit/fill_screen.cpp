#include "kit/fill_screen.h"

#include <algorithm>
#include <cstring>

#include "console/line_editor.h"
#include "console/text_screen.h"
#include "designer/design_pages.h"
#include "designer/field_table.h"

namespace kit {

namespace {

// The form is drawn where the designer's boxes come back to: its design page.
constexpr int FORM_PAGE = designer::DESIGN_PAGE;

int lastColumnOf(const forms::Field& field) {
    return std::min(field.col + field.length - 1, console::SCREEN_COLS);
}

// The field's text over its first cells; the cells past it keep the screen's characters.
void putFieldText(const forms::Field& field, const FieldEditor& editor) {
    console::ConsoleState& state = console::console();
    const int cells = lastColumnOf(field) - field.col + 1;
    const int shown = std::min(static_cast<int>(editor.text.size()), cells);
    for (int i = 0; i < shown; ++i) {
        state.memory[console::cellOffset(FORM_PAGE, field.row, field.col + i)] =
            static_cast<std::uint8_t>(editor.text[static_cast<std::size_t>(i)]);
    }
}

// The highlight of the field being edited: the colours of each of its painted cells swapped,
// so that it stands out from the other fields even where field colours are an exact inverse.
void paintHighlight(const forms::Field& field) {
    for (int col = field.col; col <= lastColumnOf(field); ++col) {
        designer::highlightCell(field.row, col);
    }
}

}  // namespace

void drawField(const forms::Form& form, const FieldEditor& editor, std::size_t index, bool active) {
    const forms::Field& field = form.fields[index];
    const int first = console::cellOffset(FORM_PAGE, field.row, field.col);
    const int cells = lastColumnOf(field) - field.col + 1;
    std::memcpy(
        &console::console().memory[static_cast<std::size_t>(first)],
        &form.screen[static_cast<std::size_t>(first - console::cellOffset(FORM_PAGE, 1, 1))],
        static_cast<std::size_t>(2 * cells));
    putFieldText(field, editor);
    designer::paintInverse(static_cast<std::int16_t>(field.row),
                           static_cast<std::int16_t>(field.col),
                           static_cast<std::int16_t>(lastColumnOf(field)));
    if (active) paintHighlight(field);
}

void drawFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                    std::size_t active) {
    console::setPages(designer::KEEP, FORM_PAGE, FORM_PAGE);
    console::ConsoleState& state = console::console();
    std::memcpy(&state.memory[console::cellOffset(FORM_PAGE, 1, 1)], form.screen.data(),
                form.screen.size());
    for (std::size_t i = 0; i < form.fields.size() && i < editors.size(); ++i) {
        drawField(form, editors[i], i, i == active);
    }
}

void showFieldCursor(const forms::Field& field, const FieldEditor& editor) {
    console::locate(field.row, field.col, 0);
    console::LineEditor placement;
    placement.startCol = field.col;
    placement.rows[0] = field.row;
    placement.rowCount = 1;
    placement.insertMode = editor.insertMode;
    placement.position = std::min(editor.position, lastColumnOf(field) - field.col);
    console::showEditorCursor(placement);
}

}  // namespace kit
