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

// Draws one field again over the screen's own cells: its text in field colours, highlighted
// when it is the field being edited.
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

// The character byte of a cell of the form's page.
std::uint8_t& characterAt(int row, int col) {
    return console::console().memory[console::cellOffset(FORM_PAGE, row, col)];
}

// Rewrites the characters of a field that differ between its text as drawn and as it is now;
// past the end of a text the cell shows the screen's own character.
void updateFieldText(const forms::Form& form, const forms::Field& field, const std::string& was,
                     const std::string& now) {
    const std::size_t cells = static_cast<std::size_t>(lastColumnOf(field) - field.col + 1);
    const std::size_t reach = std::min(cells, std::max(was.size(), now.size()));
    for (std::size_t i = 0; i < reach; ++i) {
        const int col = field.col + static_cast<int>(i);
        const std::uint8_t own = form.screen[forms::cellAt(field.row, col)];
        const auto wanted = i < now.size() ? static_cast<std::uint8_t>(now[i]) : own;
        const auto had = i < was.size() ? static_cast<std::uint8_t>(was[i]) : own;
        if (wanted != had) characterAt(field.row, col) = wanted;
    }
}

}  // namespace

void drawFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                    std::size_t active, DrawnForm& drawn) {
    console::setPages(std::nullopt, FORM_PAGE, FORM_PAGE);
    console::ConsoleState& state = console::console();
    std::memcpy(&state.memory[console::cellOffset(FORM_PAGE, 1, 1)], form.screen.data(),
                form.screen.size());
    drawn.texts.clear();
    for (std::size_t i = 0; i < form.fields.size() && i < editors.size(); ++i) {
        drawField(form, editors[i], i, i == active);
        drawn.texts.push_back(editors[i].text);
    }
    drawn.active = active;
}

void updateFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                      std::size_t active, DrawnForm& drawn) {
    if (active >= editors.size() || active >= drawn.texts.size()) return;
    if (active != drawn.active) {
        if (drawn.active < editors.size()) {
            drawField(form, editors[drawn.active], drawn.active, false);
            drawn.texts[drawn.active] = editors[drawn.active].text;
        }
        drawField(form, editors[active], active, true);
        drawn.texts[active] = editors[active].text;
        drawn.active = active;
        return;
    }
    updateFieldText(form, form.fields[active], drawn.texts[active], editors[active].text);
    drawn.texts[active] = editors[active].text;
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
