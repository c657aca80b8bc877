#include "kit/fill_session.h"

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/popup_box.h"
#include "console/text_screen.h"
#include "kit/field_editor.h"
#include "kit/fill_screen.h"
#include "kit/record_check.h"

namespace kit {

namespace {

constexpr std::string_view DISCARD_QUESTION = "Discard this record? (Y/N)";

struct RecordEntry {
    const forms::Form& form;
    std::vector<FieldEditor> editors;
    std::vector<std::string> shownTexts;  // each field's text as the form first showed it
    std::size_t active = 0;
};

enum class RecordEnd { Submitted, Unchanged, Discarded, KeysEnded };

// Data entry's boxes are drawn on the box page over the form's page, and report the end of
// the piped keys.
constexpr console::BoxPages FILL_BOXES = {FORM_PAGE, BOX_PAGE};

RecordEntry freshRecord(const forms::Form& form) {
    RecordEntry entry{form, {}, {}, 0};
    for (const forms::Field& field : form.fields) {
        entry.editors.push_back(startField(field));
        entry.shownTexts.push_back(entry.editors.back().text);
    }
    return entry;
}

bool changed(const RecordEntry& entry) {
    for (std::size_t i = 0; i < entry.editors.size(); ++i) {
        if (entry.editors[i].text != entry.shownTexts[i]) return true;
    }
    return false;
}

std::vector<std::string> textsOf(const RecordEntry& entry) {
    std::vector<std::string> texts;
    for (const FieldEditor& editor : entry.editors) texts.push_back(editor.text);
    return texts;
}

// Draws again the field that was being edited and the one edited now (the boxes leave the form's
// page as it was), and puts the cursor in the edited one.
void redraw(const RecordEntry& entry, std::size_t shownActive) {
    if (entry.active >= entry.editors.size()) return;
    if (shownActive != entry.active) {
        drawField(entry.form, entry.editors[shownActive], shownActive, false);
    }
    drawField(entry.form, entry.editors[entry.active], entry.active, true);
    showFieldCursor(entry.form.fields[entry.active], entry.editors[entry.active]);
}

enum class Move { Next, Previous, Submit, Cancel, Unknown };

Move moveFor(const RecordEntry& entry, const console::KeyPress& key) {
    const bool last = entry.active + 1 >= entry.editors.size();
    if (key[0] == '\0') {
        switch (static_cast<unsigned char>(key[1])) {
            case console::SCAN_DOWN:
                return Move::Next;
            case console::SCAN_UP:
            case console::SCAN_SHIFT_TAB:
                return Move::Previous;
            case console::SCAN_F10:
                return Move::Submit;
            default:
                return Move::Unknown;
        }
    }
    switch (key[0]) {
        case console::KEY_TAB:
            return Move::Next;
        case console::KEY_ENTER:
            return last ? Move::Submit : Move::Next;
        case console::KEY_ESC:
            return Move::Cancel;
        default:
            return Move::Unknown;
    }
}

// Shows a message box; false when the keys ended while it waited.
bool tell(std::string_view message) {
    console::hideEditorCursor();
    return console::showMessageBox(message, FILL_BOXES, console::waitForKey);
}

// Checks and writes the record; false (with the problem told) when it stays on the form.
bool submit(RecordEntry& entry, RecordOutput& output, bool& keysEnded) {
    const std::vector<std::string> texts = textsOf(entry);
    if (const auto problem = checkRecord(entry.form, texts)) {
        keysEnded = !tell(problem->message);
        entry.active = problem->field;
        return false;
    }
    const std::string failure = putRecord(output, entry.form, texts);
    if (failure.empty()) return true;
    keysEnded = !tell(failure);
    return false;
}

RecordEnd enterRecord(RecordEntry& entry, RecordOutput& output) {
    drawFillScreen(entry.form, entry.editors, entry.active);
    std::size_t shownActive = entry.active;
    for (;;) {
        redraw(entry, shownActive);
        shownActive = entry.active;
        const std::optional<console::KeyPress> pressed = console::waitForKey();
        if (!pressed) return changed(entry) ? RecordEnd::KeysEnded : RecordEnd::Unchanged;
        const console::KeyPress& key = *pressed;
        if (entry.active < entry.editors.size()) {
            const EditOutcome outcome =
                editField(entry.editors[entry.active], entry.form.fields[entry.active], key);
            if (outcome == EditOutcome::Refused) console::ringBell();
            if (outcome != EditOutcome::NotMine) continue;
        }
        bool keysEnded = false;
        switch (moveFor(entry, key)) {
            case Move::Next:
                if (entry.active + 1 < entry.editors.size()) ++entry.active;
                break;
            case Move::Previous:
                if (entry.active > 0) --entry.active;
                break;
            case Move::Submit:
                if (submit(entry, output, keysEnded)) return RecordEnd::Submitted;
                break;
            case Move::Cancel: {
                if (!changed(entry)) return RecordEnd::Unchanged;
                console::hideEditorCursor();
                const std::optional<char> answer =
                    console::askYesNoBox(DISCARD_QUESTION, FILL_BOXES, console::waitForKey);
                keysEnded = !answer;
                if (answer == 'Y') return RecordEnd::Discarded;
                break;
            }
            case Move::Unknown:
                console::ringBell();
                break;
        }
        if (keysEnded) return changed(entry) ? RecordEnd::KeysEnded : RecordEnd::Unchanged;
    }
}

}  // namespace

FillEnd runFillSession(const forms::Form& form, RecordOutput& output, bool repeat) {
    for (;;) {
        RecordEntry entry = freshRecord(form);
        switch (enterRecord(entry, output)) {
            case RecordEnd::Submitted:
                if (!repeat) return FillEnd::Finished;
                break;
            case RecordEnd::Unchanged:
                return repeat ? FillEnd::Finished : FillEnd::Cancelled;
            case RecordEnd::Discarded:
                if (!repeat) return FillEnd::Cancelled;
                break;
            case RecordEnd::KeysEnded:
                return FillEnd::KeysEnded;
        }
    }
}

}  // namespace kit
