#include "kit/fill_screen.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "console/text_screen.h"
#include "forms/field_colours.h"
#include "kit/records/unicode_text.h"

namespace kit {

namespace {

int lastColumnOf(const forms::Field& field) {
    return std::min(field.col + field.length - 1, console::SCREEN_COLS);
}

// What each cell of a typed field's UTF-8 text holds: the CP437 byte of a character that
// has one, else the byte 0 with the character as the cell's glyph (a wide one over two
// cells). A combining mark is not drawn apart from its character.
std::vector<std::pair<std::uint8_t, char32_t>> typedCells(std::string_view utf8) {
    std::vector<std::pair<std::uint8_t, char32_t>> cells;
    for (const char32_t c : codePointsOf(utf8).value_or(std::u32string())) {
        const std::size_t width = cellsOf(std::u32string_view(&c, 1));
        const int byte = console::cp437FromUnicode(c);
        if (width == 0) continue;
        if (width == 1 && byte >= 0x20) {
            cells.emplace_back(static_cast<std::uint8_t>(byte), 0);
            continue;
        }
        cells.emplace_back(0, c);
        if (width == 2) cells.emplace_back(0, console::WIDE_RIGHT_HALF);
    }
    return cells;
}

char32_t& glyphAt(int row, int col) {
    return console::console()
        .glyphs[static_cast<std::size_t>((row - 1) * console::SCREEN_COLS + (col - 1))];
}

// A typed field's text over its cells; the cells past it keep the screen's characters.
void putTypedText(const forms::Form& form, const forms::Field& field, const FieldEditor& editor) {
    for (int col = field.col; col <= lastColumnOf(field); ++col) {
        console::console().memory[console::cellOffset(FORM_PAGE, field.row, col)] =
            form.screen[forms::cellAt(field.row, col)];
    }
    putTextCells(field.row, field.col, lastColumnOf(field) - field.col + 1, editor.text);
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
    if (form.typed) {
        putTypedText(form, field, editor);
    } else {
        putFieldText(field, editor);
    }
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

void putTextCells(int row, int col, int count, std::string_view utf8) {
    console::ConsoleState& state = console::console();
    const std::vector<std::pair<std::uint8_t, char32_t>> cells = typedCells(utf8);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        std::pair<std::uint8_t, char32_t> cell = {0, 0};
        if (at < cells.size()) {
            cell = cells[at];
            // A wide character whose right half the cells cannot hold shows as a blank.
            const bool cut = at + 1 == static_cast<std::size_t>(count) && at + 1 < cells.size() &&
                             cells[at + 1].second == console::WIDE_RIGHT_HALF;
            if (cut) cell = {' ', 0};
            state.memory[console::cellOffset(FORM_PAGE, row, col + i)] = cell.first;
        }
        glyphAt(row, col + i) = cell.second;
    }
}

void drawFillScreen(const forms::Form& form, const std::vector<FieldEditor>& editors,
                    std::size_t active, DrawnForm& drawn) {
    console::setPages(std::nullopt, FORM_PAGE, FORM_PAGE);
    console::ConsoleState& state = console::console();
    std::memcpy(&state.memory[console::cellOffset(FORM_PAGE, 1, 1)], form.screen.data(),
                form.screen.size());
    state.glyphs.fill(0);  // the page is drawn whole: no glyph of what it showed before stays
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
    if (form.typed) {
        if (drawn.texts[active] != editors[active].text) {
            putTypedText(form, form.fields[active], editors[active]);
        }
    } else {
        updateFieldText(form, form.fields[active], drawn.texts[active], editors[active].text);
    }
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

std::optional<int> messageRow(const forms::Form& form, int terminalRows) {
    if (terminalRows >= console::SCREEN_ROWS) return console::SCREEN_ROWS;
    for (int row = std::min(terminalRows, console::SCREEN_ROWS - 1); row >= 1; --row) {
        const bool covered = std::any_of(form.fields.begin(), form.fields.end(),
                                         [row](const forms::Field& f) { return f.row == row; });
        if (!covered) return row;
    }
    return std::nullopt;
}

std::string boxBytes(std::string_view utf8) {
    std::string text;
    for (const char32_t c : codePointsOf(utf8).value_or(std::u32string())) {
        const int byte = console::cp437FromUnicode(c);
        text += byte >= 0x20 ? static_cast<char>(byte) : '?';
    }
    return text;
}

void showMessageLine(const forms::Form& form, int row, std::string_view utf8) {
    clearMessageLine(form, row);
    console::ConsoleState& state = console::console();
    for (int col = 1; col <= console::SCREEN_COLS; ++col) {
        const std::size_t at = static_cast<std::size_t>(console::cellOffset(FORM_PAGE, row, col));
        state.memory[at] = ' ';
        state.memory[at + 1] = MESSAGE_ATTRIBUTE;
    }
    putTextCells(row, 1, console::SCREEN_COLS, utf8);
}

void clearMessageLine(const forms::Form& form, int row) {
    console::ConsoleState& state = console::console();
    const std::size_t first = static_cast<std::size_t>(console::cellOffset(FORM_PAGE, row, 1));
    std::memcpy(&state.memory[first], &form.screen[forms::cellAt(row, 1)],
                static_cast<std::size_t>(2 * console::SCREEN_COLS));
    for (int col = 1; col <= console::SCREEN_COLS; ++col) glyphAt(row, col) = 0;
}

void showTypedFieldCursor(const forms::Field& field, const FieldEditor& editor, std::size_t first) {
    // The position counts characters; the cursor stands on the cell the next one takes.
    FieldEditor inCells = editor;
    const std::u32string characters = codePointsOf(editor.text).value_or(std::u32string());
    const std::size_t position =
        std::min(static_cast<std::size_t>(std::max(editor.position, 0)), characters.size());
    const std::size_t from = std::min(first, position);
    inCells.position =
        static_cast<int>(cellsOf(std::u32string_view(characters).substr(from, position - from)));
    showFieldCursor(field, inCells);
}

}  // namespace kit
