#include "kit/fill_session.h"

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/platform.h"
#include "console/popup_box.h"
#include "console/text_screen.h"
#include "forms/field_text.h"
#include "kit/cli/diagnostics.h"
#include "kit/field_editor.h"
#include "kit/fill_modes.h"
#include "kit/fill_screen.h"
#include "kit/records/record_check.h"
#include "kit/write_failure_box.h"

namespace kit {

namespace {

constexpr std::string_view DISCARD_QUESTION = "Discard this record? (Y/N)";
constexpr char CTRL_C = 3;

struct RecordEntry {
    const forms::Form& form;
    const FillSettings& settings;
    std::vector<FieldEditor> editors;
    std::vector<std::string> shownTexts;  // each field's text as the form first showed it
    std::vector<bool> refusalTold;        // a refused character of the field has been told
    std::size_t active = 0;
    bool writeFailed = false;  // the record was submitted and could not be written
};

enum class RecordEnd {
    Submitted,
    Unchanged,
    Discarded,
    KeysEnded,
    KeysEndedUnwritten,
    KeysEndedUnsaved,
};

// Data entry's boxes are drawn on the box page over the form's page, and report the end of
// the piped keys.
constexpr console::BoxPages FILL_BOXES = {FORM_PAGE, BOX_PAGE};

// Puts the cursor into a field, which is then fresh: typing replaces its text.
void enterField(RecordEntry& entry, std::size_t index) {
    entry.active = index;
    if (index < entry.editors.size()) entry.editors[index].fresh = true;
}

RecordEntry freshRecord(const forms::Form& form, const FillSettings& settings) {
    RecordEntry entry{form, settings, {}, {}, std::vector<bool>(form.fields.size()), 0, false};
    for (const forms::Field& field : form.fields) {
        entry.editors.push_back(startField(field));
        entry.shownTexts.push_back(entry.editors.back().text);
    }
    enterField(entry, 0);
    return entry;
}

bool changed(const RecordEntry& entry) {
    for (std::size_t i = 0; i < entry.editors.size(); ++i) {
        if (entry.editors[i].text != entry.shownTexts[i]) return true;
    }
    return false;
}

// How the record ends when the keys end: a record not yet written is lost.
RecordEnd keysEnded(const RecordEntry& entry) {
    if (entry.writeFailed) return RecordEnd::KeysEndedUnwritten;
    return changed(entry) ? RecordEnd::KeysEnded : RecordEnd::Unchanged;
}

std::vector<std::string> textsOf(const RecordEntry& entry) {
    std::vector<std::string> texts;
    for (const FieldEditor& editor : entry.editors) texts.push_back(editor.text);
    return texts;
}

// Tells on standard error, when no terminal shows the form: "scrkit: FORM: " and the CP437
// text.
void tellPiped(const RecordEntry& entry, std::string_view cp437Text) {
    if (entry.settings.reasonsToStandardError) {
        reportError(entry.form.name + ": " + console::cp437ToUtf8(cp437Text));
    }
}

// Tells, once per field and record, that the active field did not take a typed character
// (UTF-8).
void tellRefusal(RecordEntry& entry, std::string_view character) {
    if (entry.active >= entry.editors.size() || entry.refusalTold[entry.active]) return;
    entry.refusalTold[entry.active] = true;
    if (!entry.settings.reasonsToStandardError) return;
    reportError(entry.form.name + ": " +
                console::cp437ToUtf8(entry.form.fields[entry.active].label) + ": '" +
                std::string(character) + "' is not taken by this field");
}

// Brings the form's page up to the record (the boxes leave the page as it was) and puts the
// cursor in the edited field. Nothing is drawn when no terminal shows the form.
void redraw(const RecordEntry& entry, DrawnForm& drawn) {
    if (!console::outputIsTerminal() || entry.active >= entry.editors.size()) return;
    updateFillScreen(entry.form, entry.editors, entry.active, drawn);
    showFieldCursor(entry.form.fields[entry.active], entry.editors[entry.active]);
}

enum class Move { Next, Previous, Submit, Cancel, Help, Find, Unknown };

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
            case console::SCAN_F1:
                return Move::Help;
            case console::SCAN_F7:
                return Move::Find;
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
        case CTRL_C:
            return Move::Cancel;
        default:
            return Move::Unknown;
    }
}

// Shows a message box (its text also told on standard error when no terminal shows it);
// false when the keys ended while it waited.
bool tell(const RecordEntry& entry, std::string_view message) {
    tellPiped(entry, message);
    console::hideEditorCursor();
    const bool keyCame = console::showMessageBox(message, FILL_BOXES, console::waitForKey);
    console::takeUnmappedCharacter();  // dropped while the box waited, typed into no field
    return keyCame;
}

// Checks and writes the record; false (with the problem told) when it stays on the form.
bool submit(RecordEntry& entry, RecordStore& store, bool& keysEndedInABox) {
    // Where the record leaves the editor's CP437 for Unicode text, once.
    const Record record = recordOfCp437(textsOf(entry));
    if (const auto problem = checkRecord(entry.form, record)) {
        keysEndedInABox = !tell(entry, problem->message);
        enterField(entry, problem->field);
        return false;
    }
    const Failure failure = writeRecords(store, {&record, 1});
    if (!failure) return true;
    entry.writeFailed = true;
    keysEndedInABox = !tell(entry, writeFailureBox(store, *failure));
    return false;
}

// True for a key that types a character (not one that edits or moves).
bool typesCharacter(const console::KeyPress& key) {
    return key.size() == 1 && forms::isTextByte(key[0]);
}

RecordEnd enterRecord(RecordEntry& entry, RecordStore& store) {
    DrawnForm drawn;
    if (console::outputIsTerminal()) drawFillScreen(entry.form, entry.editors, entry.active, drawn);
    for (;;) {
        redraw(entry, drawn);
        const std::optional<console::KeyPress> pressed = console::waitForKey();
        if (const std::string unmapped = console::takeUnmappedCharacter(); !unmapped.empty()) {
            tellRefusal(entry, unmapped);
        }
        if (!pressed) return keysEnded(entry);
        const console::KeyPress& key = *pressed;
        if (entry.active < entry.editors.size()) {
            const EditOutcome outcome =
                editField(entry.editors[entry.active], entry.form.fields[entry.active], key);
            if (outcome == EditOutcome::Refused) {
                console::ringBell();
                if (typesCharacter(key)) tellRefusal(entry, console::cp437ToUtf8(key));
            }
            if (outcome != EditOutcome::NotMine) continue;
        }
        bool keysEndedInABox = false;
        switch (moveFor(entry, key)) {
            case Move::Next:
                if (entry.active + 1 < entry.editors.size()) enterField(entry, entry.active + 1);
                break;
            case Move::Previous:
                if (entry.active > 0) enterField(entry, entry.active - 1);
                break;
            case Move::Submit:
                if (submit(entry, store, keysEndedInABox)) return RecordEnd::Submitted;
                break;
            case Move::Cancel: {
                if (!changed(entry)) return RecordEnd::Unchanged;
                console::hideEditorCursor();
                const std::optional<char> answer =
                    console::askYesNoBox(DISCARD_QUESTION, FILL_BOXES, console::waitForKey);
                console::takeUnmappedCharacter();
                keysEndedInABox = !answer;
                if (answer == 'Y') return RecordEnd::Discarded;
                break;
            }
            case Move::Help:
                keysEndedInABox = !showModeKeys(entry.form, entry.settings, FillMode::Enter);
                break;
            case Move::Find:
                // Find and Browse have the screen until they come back to this record.
                switch (runRecordModes(entry.form, store, entry.settings)) {
                    case ModesEnd::Back:
                        break;
                    case ModesEnd::KeysEnded:
                        return keysEnded(entry);
                    case ModesEnd::KeysEndedUnsaved:
                        return RecordEnd::KeysEndedUnsaved;
                }
                if (console::outputIsTerminal()) {
                    drawFillScreen(entry.form, entry.editors, entry.active, drawn);
                }
                break;
            case Move::Unknown:
                console::ringBell();
                break;
        }
        if (keysEndedInABox) return keysEnded(entry);
    }
}

}  // namespace

FillEnd runFillSession(const forms::Form& form, RecordStore& store, const FillSettings& settings) {
    for (;;) {
        RecordEntry entry = freshRecord(form, settings);
        switch (enterRecord(entry, store)) {
            case RecordEnd::Submitted:
                if (!settings.repeat) return FillEnd::Finished;
                break;
            case RecordEnd::Unchanged:
                return settings.repeat ? FillEnd::Finished : FillEnd::Cancelled;
            case RecordEnd::Discarded:
                if (!settings.repeat) return FillEnd::Cancelled;
                break;
            case RecordEnd::KeysEnded:
                return FillEnd::KeysEnded;
            case RecordEnd::KeysEndedUnwritten:
                return FillEnd::KeysEndedUnwritten;
            case RecordEnd::KeysEndedUnsaved:
                return FillEnd::KeysEndedUnsaved;
        }
    }
}

}  // namespace kit
