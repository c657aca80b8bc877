#include "kit/fill_screen.h"

#include <algorithm>
#include <cstring>

#include "console/line_editor.h"
#include "console/text_screen.h"
#include "forms/field_colours.h"

namespace kit {

namespace {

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

// The attribute byte of a cell of the form's page.
std::uint8_t& attributeAt(int row, int col) {
    return console::console().memory[console::cellOffset(FORM_PAGE, row, col) + 1];
}

// Paints the field's cells with a colour rule applied to each cell's attribute.
void paintCells(const forms::Field& field, std::uint8_t (*colours)(std::uint8_t)) {
    for (int col = field.col; col <= lastColumnOf(field); ++col) {
        std::uint8_t& attribute = attributeAt(field.row, col);
        attribute = colours(attribute);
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
    paintCells(field, forms::fieldColours);
    // The field being edited has the colours of each painted cell swapped, so that it stands
    // out from the other fields even where field colours are an exact inverse.
    if (active) paintCells(field, forms::highlightColours);
}

void drawFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                    std::size_t active) {
    console::setPages(std::nullopt, FORM_PAGE, FORM_PAGE);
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
