#include "kit/fill_session.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/platform.h"
#include "console/popup_box.h"
#include "console/text_screen.h"
#include "forms/field_text.h"
#include "kit/choice_list.h"
#include "kit/cli/diagnostics.h"
#include "kit/field_editor.h"
#include "kit/fill_modes.h"
#include "kit/fill_screen.h"
#include "kit/records/field_names.h"
#include "kit/records/record_check.h"
#include "kit/records/typed_record.h"
#include "kit/records/unicode_text.h"
#include "kit/typed_field_editor.h"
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
    // The texts of the last record submitted in this session (F5 copies from it).
    const std::vector<std::string>* lastSubmitted = nullptr;
    int messageRow = 0;  // the row that says why a character was refused; 0: none does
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
        entry.editors.push_back(form.typed ? startTypedField(field) : startField(field));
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

// The most characters of text a box on the 80 columns holds.
constexpr std::size_t BOX_TEXT_LIMIT = 74;

// UTF-8 words as a box shows them: a character code page 437 lacks as "?", cut with "..."
// to what a box holds (the message row and standard error have them whole).
std::string boxText(std::string_view utf8) {
    std::string text = boxBytes(utf8);
    if (text.size() > BOX_TEXT_LIMIT) text = text.substr(0, BOX_TEXT_LIMIT - 3) + "...";
    return text;
}

// Brings the form's page up to the record (the boxes leave the page as it was) and puts the
// cursor in the edited field. Nothing is drawn when no terminal shows the form.
void redraw(const RecordEntry& entry, DrawnForm& drawn) {
    if (!console::outputIsTerminal() || entry.active >= entry.editors.size()) return;
    updateFillScreen(entry.form, entry.editors, entry.active, drawn);
    if (entry.form.typed) {
        showTypedFieldCursor(entry.form.fields[entry.active], entry.editors[entry.active]);
    } else {
        showFieldCursor(entry.form.fields[entry.active], entry.editors[entry.active]);
    }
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

// Shows UTF-8 words in a message box; false when the keys ended while it waited.
bool boxWords(std::string_view utf8Words) {
    console::hideEditorCursor();
    const bool keyCame =
        console::showMessageBox(boxText(utf8Words), FILL_BOXES, console::waitForKey);
    console::takeUnmappedCharacter();
    return keyCame;
}

// Shows UTF-8 words in a message box (told on standard error whole when no terminal shows
// it); false when the keys ended while it waited.
bool tellWords(const RecordEntry& entry, std::string_view utf8Words) {
    if (entry.settings.reasonsToStandardError) {
        reportError(entry.form.name + ": " + std::string(utf8Words));
    }
    return boxWords(utf8Words);
}

// Says why a typed field refused a key, in words: on a message row no field covers when a
// terminal shows the form (in a box when every row it shows holds a field), else on
// standard error; with a tone either way. False when the keys ended in the box.
bool tellTyped(RecordEntry& entry, std::string_view utf8Words) {
    console::ringBell();
    if (entry.settings.reasonsToStandardError)
        reportError(entry.form.name + ": " + std::string(utf8Words));
    if (!console::outputIsTerminal()) return true;
    const std::optional<int> row = messageRow(entry.form, console::terminalRows());
    if (!row) return boxWords(utf8Words);
    showMessageLine(entry.form, *row, utf8Words);
    entry.messageRow = *row;
    return true;
}

// After a character is typed into a full field: the cursor runs on to the next field where
// the field says autoskip, or where the next field continues it (a joined part).
void runOn(RecordEntry& entry) {
    const std::size_t next = entry.active + 1;
    if (next >= entry.editors.size()) return;
    const std::vector<forms::Field>& fields = entry.form.fields;
    const forms::Field& field = fields[entry.active];
    if (!fieldIsFull(entry.editors[entry.active], field)) return;
    const bool continued = joinHead(fields, next) == joinHead(fields, entry.active) &&
                           !fields[next].traits.join.empty();
    if (field.traits.autoskip || continued) enterField(entry, next);
}

// The F4 box as the typed answer and the page of the list from first make it: "Pick 2_ :
// 1 J Junior, 2 A Adult >" ("<" and ">" where the list goes on before and after).
std::string choiceBoxText(const std::vector<forms::Choice>& choices, const std::string& typed,
                          std::size_t first, ChoicePage& page) {
    const std::string head = "Pick " + typed + "_ : " + (first > 0 ? "< " : "");
    const std::size_t used = codePointsOf(head).value_or(U"").size() + 2;
    page = choicePage(choices, first, BOX_TEXT_LIMIT > used ? BOX_TEXT_LIMIT - used : 1);
    return boxText(head + page.text + (first + page.count < choices.size() ? " >" : ""));
}

// F4 on a choice field: its values in a box, a page at a time (Down and Up turn the pages);
// a number or the beginning of a value typed, then Enter, picks one; Esc picks none. Nothing
// on another field. False when the keys ended in the box.
bool pickChoice(RecordEntry& entry) {
    const forms::Field& field = entry.form.fields[entry.active];
    const std::vector<forms::Choice>& choices = field.traits.choices;
    if (field.traits.type != forms::FieldType::Choice || choices.empty()) return true;
    std::string typed;
    std::vector<std::size_t> pageStarts = {0};
    ChoicePage page;
    tellPiped(entry, choiceBoxText(choices, typed, 0, page));
    console::hideEditorCursor();
    for (;;) {
        const std::string text = choiceBoxText(choices, typed, pageStarts.back(), page);
        // White on blue, as the boxes that ask for a value are.
        console::openBox({static_cast<int>(text.size()), 5, 7, 15, 1, text}, FILL_BOXES);
        const std::optional<console::KeyPress> key = console::waitForKey();
        typed += console::takeUnmappedCharacter();  // typed while the box waited
        if (!key) {
            console::closeBox(FILL_BOXES);
            return false;
        }
        const auto scan =
            key->size() == 2 && (*key)[0] == '\0' ? static_cast<unsigned char>((*key)[1]) : 0;
        if (*key == std::string(1, console::KEY_ESC)) break;
        if (*key == std::string(1, console::KEY_ENTER)) {
            if (const std::optional<std::size_t> picked = pickedChoice(field, typed)) {
                FieldEditor& editor = entry.editors[entry.active];
                editor.text = choices[*picked].value;
                editor.position = static_cast<int>(codePointsOf(editor.text).value_or(U"").size());
                editor.fresh = false;
                break;
            }
            console::ringBell();
        } else if (scan == console::SCAN_DOWN) {
            if (page.first + page.count < choices.size()) {
                pageStarts.push_back(page.first + page.count);
            } else {
                console::ringBell();
            }
        } else if (scan == console::SCAN_UP) {
            if (pageStarts.size() > 1) {
                pageStarts.pop_back();
            } else {
                console::ringBell();
            }
        } else if (*key == "\b" || *key == "\x7f") {
            if (auto characters = codePointsOf(typed); characters && !characters->empty()) {
                characters->pop_back();
                typed = utf8Of(*characters);
            }
        } else if (key->size() > 1 && (*key)[0] != '\0') {
            typed += *key;  // a character without a CP437 byte
        } else if (key->size() == 1 && forms::isTextByte((*key)[0])) {
            typed += console::cp437ToUtf8(*key);
        } else {
            console::ringBell();
        }
    }
    console::closeBox(FILL_BOXES);
    return true;
}

// F5: the field's value in the last record submitted in this session, as it was typed.
void ditto(RecordEntry& entry) {
    if (entry.lastSubmitted == nullptr || entry.active >= entry.lastSubmitted->size()) {
        console::ringBell();
        return;
    }
    FieldEditor& editor = entry.editors[entry.active];
    editor.text = (*entry.lastSubmitted)[entry.active];
    editor.position = static_cast<int>(codePointsOf(editor.text).value_or(U"").size());
    editor.fresh = false;
}

// A character typed that has no CP437 byte (U+00D8), into a typed field. False when the
// keys ended in a box that said a refusal.
bool typeUnmapped(RecordEntry& entry, std::string_view utf8) {
    const std::optional<std::u32string> characters = codePointsOf(utf8);
    if (!characters || characters->empty() || entry.active >= entry.editors.size()) return true;
    const TypedEdit edit = typeIntoField(entry.editors[entry.active],
                                         entry.form.fields[entry.active], characters->front());
    if (edit.refusal) return tellTyped(entry, *edit.refusal);
    if (edit.outcome == EditOutcome::Done) runOn(entry);
    return true;
}

// A key in a field a field table describes: false when it is not an editing key. A refusal
// is said in words.
bool editTyped(RecordEntry& entry, const console::KeyPress& key, bool& keysEndedInABox) {
    FieldEditor& editor = entry.editors[entry.active];
    const forms::Field& field = entry.form.fields[entry.active];
    if (key.size() > 1 && key[0] != '\0') {  // a character without a CP437 byte
        keysEndedInABox = !typeUnmapped(entry, key);
        return true;
    }
    if (key[0] == '\0' && key.size() == 2) {
        const auto scan = static_cast<unsigned char>(key[1]);
        if (scan == console::SCAN_F4) {
            keysEndedInABox = !pickChoice(entry);
            return true;
        }
        if (scan == console::SCAN_F5) {
            ditto(entry);
            return true;
        }
    }
    const TypedEdit edit = editTypedField(editor, field, key);
    if (edit.outcome == EditOutcome::Refused) {
        if (edit.refusal) {
            keysEndedInABox = !tellTyped(entry, *edit.refusal);
        } else {
            console::ringBell();
        }
        return true;
    }
    if (edit.outcome == EditOutcome::Done && key.size() == 1 && forms::isTextByte(key[0])) {
        runOn(entry);
    }
    return edit.outcome != EditOutcome::NotMine;
}

// Checks and writes the record; false (with the problem told) when it stays on the form.
bool submit(RecordEntry& entry, RecordStore& store, bool& keysEndedInABox) {
    // Where the record leaves the editor for Unicode text, once: a typed form's editors hold
    // UTF-8, the others CP437.
    const Record record =
        entry.form.typed ? recordOfUtf8(textsOf(entry)) : recordOfCp437(textsOf(entry));
    if (const auto problem = checkRecord(entry.form, record)) {
        keysEndedInABox = !tellWords(entry, problem->message);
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
        if (entry.messageRow != 0) {
            clearMessageLine(entry.form, entry.messageRow);
            entry.messageRow = 0;
        }
        if (const std::string unmapped = console::takeUnmappedCharacter(); !unmapped.empty()) {
            if (entry.form.typed) {
                if (!typeUnmapped(entry, unmapped)) return keysEnded(entry);
            } else {
                tellRefusal(entry, unmapped);
            }
        }
        if (!pressed) return keysEnded(entry);
        const console::KeyPress& key = *pressed;
        if (entry.form.typed && entry.active < entry.editors.size()) {
            bool keysEndedInABox = false;
            const bool mine = editTyped(entry, key, keysEndedInABox);
            if (keysEndedInABox) return keysEnded(entry);
            if (mine) continue;
        } else if (entry.active < entry.editors.size()) {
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
                if (entry.form.typed) {
                    const forms::Field& field = entry.form.fields[entry.active];
                    if (!field.traits.help.empty()) {
                        keysEndedInABox =
                            !tellTyped(entry, labelText(field) + ": " + field.traits.help);
                    }
                    if (keysEndedInABox) break;
                }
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
    // A form with a field table takes any character: one without a CP437 byte is a key.
    console::setUnicodeKeys(form.typed);
    std::vector<std::string> lastSubmitted;
    for (;;) {
        RecordEntry entry = freshRecord(form, settings);
        if (!lastSubmitted.empty()) entry.lastSubmitted = &lastSubmitted;
        switch (enterRecord(entry, store)) {
            case RecordEnd::Submitted:
                lastSubmitted = textsOf(entry);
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
