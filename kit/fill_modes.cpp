#include "kit/fill_modes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/platform.h"
#include "console/popup_box.h"
#include "console/text_screen.h"
#include "forms/field_colours.h"
#include "kit/cli/diagnostics.h"
#include "kit/field_editor.h"
#include "kit/fill_keys.h"
#include "kit/fill_screen.h"
#include "kit/records/record_check.h"
#include "kit/records/record_output.h"
#include "kit/records/typed_record.h"
#include "kit/records/unicode_text.h"
#include "kit/records/utf8_to_cp437.h"
#include "kit/typed_field_editor.h"

namespace kit {

namespace {

constexpr console::BoxPages MODE_BOXES = {FORM_PAGE, BOX_PAGE};
// The most characters a criterion takes, whatever its field's length (it scrolls).
constexpr int CRITERION_LENGTH = 80;
// The colours of a query's fields (black on cyan) and of the status line (black on white).
constexpr std::uint8_t QUERY_ATTRIBUTE = 0x30;
constexpr std::uint8_t STATUS_ATTRIBUTE = 0x70;
constexpr int STATUS_ROW = 25;
// The widest text a box holds on the 80 columns.
constexpr std::size_t BOX_TEXT_LIMIT = 74;

constexpr std::string_view DISCARD_CHANGES = "Discard the changes? (Y/N)";
constexpr std::string_view DELETE_QUESTION = "Delete this record? (Y/N)";
constexpr std::string_view NOTHING_FOUND = "No record is as the fields describe.";

struct Modes {
    const forms::Form& form;
    RecordStore& store;
    const FillSettings& settings;
};

// The fields on the screen in a mode: the editors (one per field) and the field edited. A
// typed form's editors hold UTF-8 and count their positions in characters.
struct ModeFields {
    std::vector<forms::Field> fields;  // as the editor takes them: a query's are 80 long, any text
    std::vector<FieldEditor> editors;
    std::size_t active = 0;
    std::string notice;  // UTF-8 words the status line shows until the next key, if any
};

void enterField(ModeFields& shown, std::size_t index) {
    shown.active = index;
    shown.editors[index].fresh = true;
}

int fieldCells(const forms::Field& field) {
    return std::min(field.col + field.length - 1, console::SCREEN_COLS) - field.col + 1;
}

// The first character of a text shown in its field's cells: a criterion longer than its
// field scrolls so that the edit position stays in view.
int scrollOf(const forms::Field& field, const FieldEditor& editor, FillMode mode) {
    if (mode != FillMode::Find) return 0;
    return std::max(0, editor.position - (fieldCells(field) - 1));
}

// The same for a typed field's text, in characters: none while the whole text fits the
// cells, else as many as the cursor needs to stay in them (a value a store holds that is
// wider than its field scrolls too).
std::size_t typedScrollOf(const forms::Field& field, const FieldEditor& editor) {
    const std::u32string characters = codePointsOf(editor.text).value_or(std::u32string());
    const std::u32string_view text(characters);
    const auto cells = static_cast<std::size_t>(fieldCells(field));
    if (cellsOf(text) <= cells) return 0;
    const std::size_t position =
        std::min(static_cast<std::size_t>(std::max(editor.position, 0)), characters.size());
    std::size_t first = 0;
    while (first < position && cellsOf(text.substr(first, position - first)) + 1 > cells) ++first;
    return first;
}

void putStatusLine(std::string_view text) {
    std::uint8_t* row = &console::console().memory[console::cellOffset(FORM_PAGE, STATUS_ROW, 1)];
    for (int col = 0; col < console::SCREEN_COLS; ++col) {
        const auto at = static_cast<std::size_t>(col);
        row[2 * at] = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
        row[2 * at + 1] = STATUS_ATTRIBUTE;
    }
}

// A field's text over its cells (a query's cells past it blank): CP437 bytes, or on a typed
// form UTF-8 with a glyph where code page 437 lacks the character.
void putModeText(const forms::Form& form, const forms::Field& field, const FieldEditor& editor,
                 FillMode mode) {
    std::uint8_t* page = &console::console().memory[console::cellOffset(FORM_PAGE, 1, 1)];
    if (form.typed) {
        if (mode == FillMode::Find) {
            for (int cell = 0; cell < fieldCells(field); ++cell)
                page[forms::cellAt(field.row, field.col + cell)] = ' ';
        }
        const std::u32string characters = codePointsOf(editor.text).value_or(std::u32string());
        const std::size_t first = std::min(typedScrollOf(field, editor), characters.size());
        putTextCells(field.row, field.col, fieldCells(field),
                     utf8Of(std::u32string_view(characters).substr(first)));
        return;
    }
    const int scroll = scrollOf(field, editor, mode);
    for (int cell = 0; cell < fieldCells(field); ++cell) {
        std::uint8_t* at = page + forms::cellAt(field.row, field.col + cell);
        const auto index = static_cast<std::size_t>(scroll + cell);
        if (index < editor.text.size()) {
            at[0] = static_cast<std::uint8_t>(editor.text[index]);
        } else if (mode == FillMode::Find) {
            at[0] = ' ';
        }
    }
}

// Draws the form's page for the mode: the screen, each field's text (a query's in the query
// colours), the active field highlighted, the status line (or a notice in its place), the
// cursor in the active field.
void drawMode(const forms::Form& form, const ModeFields& shown, FillMode mode,
              std::string_view status) {
    if (!console::outputIsTerminal()) return;
    console::setPages(std::nullopt, FORM_PAGE, FORM_PAGE);
    std::uint8_t* page = &console::console().memory[console::cellOffset(FORM_PAGE, 1, 1)];
    std::memcpy(page, form.screen.data(), form.screen.size());
    console::console().glyphs.fill(0);
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const forms::Field& field = form.fields[i];
        putModeText(form, field, shown.editors[i], mode);
        for (int cell = 0; cell < fieldCells(field); ++cell) {
            std::uint8_t& attribute = page[forms::cellAt(field.row, field.col + cell) + 1];
            attribute = mode == FillMode::Find ? QUERY_ATTRIBUTE : forms::fieldColours(attribute);
            if (i == shown.active) attribute = forms::highlightColours(attribute);
        }
    }
    if (shown.notice.empty()) {
        putStatusLine(status);
    } else {
        showMessageLine(form, STATUS_ROW, shown.notice);
    }
    const forms::Field& field = form.fields[shown.active];
    const FieldEditor& editor = shown.editors[shown.active];
    if (form.typed) {
        showTypedFieldCursor(field, editor, typedScrollOf(field, editor));
        return;
    }
    FieldEditor inView = editor;
    inView.position -= scrollOf(field, editor, mode);
    showFieldCursor(field, inView);
}

// The words cut into lines a box holds, at blanks where it can.
std::vector<std::string> wrapped(const std::string& text) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (rest.size() > BOX_TEXT_LIMIT) {
        std::size_t cut = rest.substr(0, BOX_TEXT_LIMIT + 1).rfind(' ');
        if (cut == std::string_view::npos || cut == 0) cut = BOX_TEXT_LIMIT;
        lines.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(std::min(rest.size(), cut + (rest[cut] == ' ' ? 1 : 0)));
    }
    lines.emplace_back(rest);
    return lines;
}

// A box of several lines (CP437) that waits for any key; false when the keys ended.
bool showLinesBox(const std::vector<std::string>& lines) {
    if (lines.size() == 1)
        return console::showMessageBox(lines[0], MODE_BOXES, console::waitForKey);
    std::size_t measure = 0;
    for (const std::string& line : lines) measure = std::max(measure, line.size());
    const int top = 3;
    const int bottom = top + static_cast<int>(lines.size()) + 1;
    const console::BoxColumns box =
        console::openBox({static_cast<int>(measure), top, bottom, console::MESSAGE_FOREGROUND,
                          console::MESSAGE_BACKGROUND, lines[0]},
                         MODE_BOXES);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        console::locate(top + 1 + static_cast<int>(i), box.left + 2);
        console::write(lines[i]);
    }
    console::tone(200, 2);
    const bool keyCame = console::waitForKey().has_value();
    console::closeBox(MODE_BOXES);
    return keyCame;
}

// Shows UTF-8 words in a box, also told on standard error when no terminal shows the form;
// false when the keys ended while it waited.
bool tell(const Modes& modes, std::string_view utf8) {
    if (modes.settings.reasonsToStandardError)
        reportError(modes.form.name + ": " + std::string(utf8));
    console::hideEditorCursor();
    const bool keyCame = showLinesBox(wrapped(boxBytes(utf8)));
    console::takeUnmappedCharacter();
    return keyCame;
}

bool showKeys(const Modes& modes, FillMode mode) {
    return showModeKeys(modes.form, modes.settings, mode);
}

// Asks a yes/no question: 'Y', 'N', or nothing when the keys ended.
std::optional<char> ask(std::string_view question) {
    console::hideEditorCursor();
    const std::optional<char> answer =
        console::askYesNoBox(question, MODE_BOXES, console::waitForKey);
    console::takeUnmappedCharacter();
    return answer;
}

// A key that went to the field editor: true when it was one of the editor's. A typed form's
// criterion takes any character, its record's field what its type takes, a refusal said in
// words in the status line's place (and on standard error when no terminal shows the form).
bool edited(const Modes& modes, ModeFields& shown, FillMode mode, const console::KeyPress& key) {
    FieldEditor& editor = shown.editors[shown.active];
    const forms::Field& field = shown.fields[shown.active];
    if (!modes.form.typed) {
        const EditOutcome outcome = editField(editor, field, key);
        if (outcome == EditOutcome::Refused) console::ringBell();
        return outcome != EditOutcome::NotMine;
    }
    const bool criterion = mode == FillMode::Find;
    TypedEdit edit;
    if (key.size() > 1 && key[0] != '\0') {  // a character without a CP437 byte
        const std::u32string characters = codePointsOf(key).value_or(std::u32string());
        if (characters.empty()) return true;
        edit = criterion ? typeIntoCriterion(editor, characters.front(), CRITERION_LENGTH)
                         : typeIntoField(editor, field, characters.front());
    } else {
        edit = criterion ? editCriterion(editor, key, CRITERION_LENGTH)
                         : editTypedField(editor, field, key);
    }
    if (edit.outcome == EditOutcome::Refused) console::ringBell();
    if (edit.refusal) {
        if (modes.settings.reasonsToStandardError)
            reportError(modes.form.name + ": " + *edit.refusal);
        shown.notice = *edit.refusal;
    }
    return edit.outcome != EditOutcome::NotMine;
}

// Moves between fields for Tab, Shift+Tab, Up and Down; false for any other action.
bool movedBetweenFields(ModeFields& shown, KeyAction action) {
    if (action == KeyAction::NextField) {
        if (shown.active + 1 < shown.editors.size()) enterField(shown, shown.active + 1);
        return true;
    }
    if (action == KeyAction::PreviousField) {
        if (shown.active > 0) enterField(shown, shown.active - 1);
        return true;
    }
    return false;
}

std::string labelOf(const forms::Form& form, std::size_t field) {
    return console::cp437ToUtf8(form.fields[field].label);
}

// ---- Find ----

// The records a query found: the query, how many, and the first.
struct Found {
    RecordQuery query;
    std::int64_t count = 0;
    RecordId id;
    Record record;
};

enum class FindEnd { Found, Back, KeysEnded };

// One record of a page of the query's records, if there is one.
Failure pageOf(RecordStore& store, const RecordQuery& query, RecordPage::From from, RecordId at,
               std::optional<std::pair<RecordId, Record>>& record) {
    record.reset();
    return findRecords(store, query, {from, at, 1}, [&record](RecordId id, const Record& found) {
        record.emplace(id, found);
        return false;
    });
}

// Runs the query the fields hold; false (with the reason told) when it stays in Find.
bool runQuery(const Modes& modes, ModeFields& shown, Found& found, bool& keysEnded) {
    RecordQuery query;
    // A form with a field table finds by its values: the parts of one (a date's day, month
    // and year) make one criterion, read by the type's rules.
    std::vector<std::string> texts;
    for (const FieldEditor& editor : shown.editors)
        texts.push_back(modes.form.typed ? editor.text : console::cp437ToUtf8(editor.text));
    const std::vector<RecordColumn> columns = recordColumns(modes.form);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::size_t i = columns[c].field;
        const std::string criterion =
            columns[c].parts.size() == 1 ? texts[i] : joinedText(modes.form, columns[c], texts);
        if (Failure why = addCriterion(query, c, criterionField(modes.form, c), criterion)) {
            keysEnded = !tell(modes, labelOf(modes.form, i) + ": " + *why);
            enterField(shown, i);
            return false;
        }
    }
    std::optional<std::pair<RecordId, Record>> first;
    Failure failure = countRecords(modes.store, query, found.count);
    if (!failure) failure = pageOf(modes.store, query, RecordPage::From::First, {}, first);
    if (failure) {
        keysEnded = !tell(modes, modes.store.path + ": " + *failure);
        return false;
    }
    if (!first || found.count == 0) {
        keysEnded = !tell(modes, NOTHING_FOUND);
        return false;
    }
    found.query = std::move(query);
    found.id = first->first;
    found.record = std::move(first->second);
    return true;
}

FindEnd findMode(const Modes& modes, Found& found) {
    ModeFields shown;
    for (forms::Field field : modes.form.fields) {
        field.length = CRITERION_LENGTH;
        field.numeric = false;
        shown.fields.push_back(field);
        shown.editors.emplace_back();
    }
    enterField(shown, 0);
    const std::string status =
        " Find  type what the records hold  " + modeStatusKeys(FillMode::Find);
    for (;;) {
        drawMode(modes.form, shown, FillMode::Find, status);
        const std::optional<console::KeyPress> pressed = console::waitForKey();
        console::takeUnmappedCharacter();
        shown.notice.clear();
        if (!pressed) return FindEnd::KeysEnded;
        if (edited(modes, shown, FillMode::Find, *pressed)) continue;
        const std::optional<KeyAction> action = keyActionIn(FillMode::Find, *pressed);
        if (!action) {
            console::ringBell();
            continue;
        }
        if (movedBetweenFields(shown, *action)) continue;
        bool keysEnded = false;
        const bool last = shown.active + 1 >= shown.editors.size();
        switch (*action) {
            case KeyAction::EnterKey:
                if (!last) {
                    enterField(shown, shown.active + 1);
                    break;
                }
                [[fallthrough]];
            case KeyAction::Commit:
                if (runQuery(modes, shown, found, keysEnded)) return FindEnd::Found;
                break;
            case KeyAction::Cancel:
                return FindEnd::Back;
            case KeyAction::Help:
                keysEnded = !showKeys(modes, FillMode::Find);
                break;
            default:
                console::ringBell();
                break;
        }
        if (keysEnded) return FindEnd::KeysEnded;
    }
}

// ---- Browse ----

struct Browse {
    Found found;
    std::int64_t place = 1;  // the record shown is the place-th found
    RecordId id;
    Record record;                        // as it was read: what a change or delete names
    std::vector<std::string> shownTexts;  // each field's text as it was shown
    // A value the CP437 field of a form without a field table cannot show whole, else empty.
    std::vector<std::string> unshowable;
    ModeFields shown;
};

enum class BrowseEnd { Back, NewFind, KeysEnded, KeysEndedUnsaved };

void showRecord(const Modes& modes, Browse& browse, RecordId id, Record record) {
    browse.id = id;
    browse.record = std::move(record);
    browse.shownTexts.clear();
    browse.unshowable.clear();
    // A typed record read back by its values shows as keyed: a date in the field's format.
    const std::vector<std::string> texts =
        modes.form.typed ? fieldTextsOf(modes.form, browse.record) : browse.record.values;
    for (std::size_t i = 0; i < modes.form.fields.size(); ++i) {
        const forms::Field& field = modes.form.fields[i];
        FieldEditor& editor = browse.shown.editors[i];
        const std::string value = i < texts.size() ? texts[i] : "";
        editor = FieldEditor{};
        if (modes.form.typed) {
            // Unicode whole; a value wider than its field shows from its start and scrolls.
            editor.text = value;
            const std::u32string characters = codePointsOf(value).value_or(std::u32string());
            const bool fits =
                cellsOf(characters) <= static_cast<std::size_t>(std::max(field.length, 0));
            editor.position = fits ? static_cast<int>(characters.size()) : 0;
            browse.shownTexts.push_back(editor.text);
            browse.unshowable.emplace_back();
            continue;
        }
        editor.text = fieldCellsOf(value).bytes.substr(
            0, static_cast<std::size_t>(std::max(field.length, 0)));
        editor.position = static_cast<int>(editor.text.size());
        browse.shownTexts.push_back(editor.text);
        const FieldCells cells = fieldCellsOf(value);
        const bool whole = !cells.unmapped && cells.bytes.size() <= editor.text.size();
        browse.unshowable.push_back(whole ? std::string() : value);
    }
    enterField(browse.shown, browse.shown.active);
}

bool changed(const Browse& browse) {
    for (std::size_t i = 0; i < browse.shownTexts.size(); ++i) {
        if (browse.shown.editors[i].text != browse.shownTexts[i]) return true;
    }
    return false;
}

// The record as the fields now hold it, one text per field: a field not edited keeps its
// value as read (on a typed form, its text as the field shows the value read).
Record editedRecord(const Modes& modes, const Browse& browse) {
    std::vector<std::string> texts;
    for (const FieldEditor& editor : browse.shown.editors) texts.push_back(editor.text);
    Record record = modes.form.typed ? recordOfUtf8(texts) : recordOfCp437(texts);
    const std::vector<std::string> asRead =
        modes.form.typed ? fieldTextsOf(modes.form, browse.record) : browse.record.values;
    for (std::size_t i = 0; i < texts.size() && i < asRead.size(); ++i) {
        if (texts[i] == browse.shownTexts[i]) record.values[i] = asRead[i];
    }
    return record;
}

// The record as the store reads it back after a change to the record of these field texts:
// on a typed form, its values by column as the one checker normalises them.
Record storedRecordOf(const Modes& modes, const Record& edited) {
    if (!modes.form.typed) return edited;
    return Record{checkRecordColumns(modes.form, edited.values, today()).values};
}

// The line a change or delete leaves on standard error when no terminal shows the form.
void audit(const Modes& modes, const Browse& browse, std::string_view what, const Record* now) {
    if (!modes.settings.reasonsToStandardError) return;
    const std::vector<std::string> labels = recordKeys(modes.form);
    const auto json = [&labels](const Record& record) {
        std::string line = jsonRecordLine(labels, record);
        if (!line.empty()) line.pop_back();
        return line;
    };
    std::string line = modes.store.path + ": record " + std::to_string(browse.id.number) + " " +
                       std::string(what) + ", it was " + json(browse.record);
    if (now != nullptr) line += "; it is " + json(*now);
    reportError(line);
}

// The record shown is gone: the next found, else the one before; false when none is left.
bool afterGone(const Modes& modes, Browse& browse, Failure& failure) {
    std::optional<std::pair<RecordId, Record>> other;
    failure = pageOf(modes.store, browse.found.query, RecordPage::From::After, browse.id, other);
    browse.found.count = std::max<std::int64_t>(browse.found.count - 1, 0);
    if (!failure && !other) {
        failure =
            pageOf(modes.store, browse.found.query, RecordPage::From::Before, browse.id, other);
        if (other) --browse.place;
    }
    if (failure || !other) return false;
    browse.place =
        std::clamp<std::int64_t>(browse.place, 1, std::max<std::int64_t>(browse.found.count, 1));
    showRecord(modes, browse, other->first, std::move(other->second));
    return true;
}

// What a refused change or delete shows: the store's words and the record as it is now; a
// record someone deleted gives way to its neighbour. False when the session goes back to
// Enter mode.
bool refused(const Modes& modes, Browse& browse, const ChangeResult& result, bool& keysEnded) {
    if (!result.changedMeanwhile) {
        keysEnded = !tell(modes, modes.store.path + ": " + *result.failure);
        return true;
    }
    keysEnded = !tell(modes, *result.failure);
    if (result.now) {
        showRecord(modes, browse, browse.id, *result.now);
        return true;
    }
    Failure failure;
    const bool left = afterGone(modes, browse, failure);
    if (failure && !keysEnded) keysEnded = !tell(modes, modes.store.path + ": " + *failure);
    return left;
}

// F10: checks and saves the changes; false when no record is left to show.
bool save(const Modes& modes, Browse& browse, bool& keysEnded) {
    if (!changed(browse)) return true;
    const Record edited = editedRecord(modes, browse);
    // A value kept as stored, which its field cannot show, goes back as it was: only the
    // rest is checked.
    for (const RecordProblem& problem : recordProblems(modes.form, edited)) {
        if (problem.field < browse.unshowable.size() && !browse.unshowable[problem.field].empty())
            continue;
        keysEnded = !tell(modes, problem.message);
        enterField(browse.shown, problem.field);
        return true;
    }
    const ChangeResult result = changeRecord(modes.store, browse.id, browse.record, edited);
    if (result.failure) return refused(modes, browse, result, keysEnded);
    const Record record = storedRecordOf(modes, edited);
    audit(modes, browse, "changed", &record);
    showRecord(modes, browse, browse.id, record);
    return true;
}

// F8: asks, then deletes the record shown; false when none is left to show.
bool remove(const Modes& modes, Browse& browse, bool& keysEnded) {
    const std::optional<char> answer = ask(DELETE_QUESTION);
    keysEnded = !answer;
    if (answer != 'Y') return true;
    const ChangeResult result = deleteRecord(modes.store, browse.id, browse.record);
    if (result.failure) return refused(modes, browse, result, keysEnded);
    audit(modes, browse, "deleted", nullptr);
    Failure failure;
    const bool left = afterGone(modes, browse, failure);
    if (failure) keysEnded = !tell(modes, modes.store.path + ": " + *failure);
    return left;
}

// PgDn, PgUp, Ctrl-Home, Ctrl-End: the record found there, or a tone when there is none.
void moveTo(const Modes& modes, Browse& browse, KeyAction action, bool& keysEnded) {
    using From = RecordPage::From;
    const From from = action == KeyAction::NextRecord       ? From::After
                      : action == KeyAction::PreviousRecord ? From::Before
                      : action == KeyAction::FirstRecord    ? From::First
                                                            : From::Last;
    std::optional<std::pair<RecordId, Record>> other;
    if (Failure failure = pageOf(modes.store, browse.found.query, from, browse.id, other)) {
        keysEnded = !tell(modes, modes.store.path + ": " + *failure);
        return;
    }
    if (!other) {
        console::ringBell();
        return;
    }
    browse.place = from == From::After    ? browse.place + 1
                   : from == From::Before ? browse.place - 1
                   : from == From::First  ? 1
                                          : browse.found.count;
    browse.place =
        std::clamp<std::int64_t>(browse.place, 1, std::max<std::int64_t>(browse.found.count, 1));
    showRecord(modes, browse, other->first, std::move(other->second));
}

std::string browseStatus(const Browse& browse) {
    return " Browse  record " + std::to_string(browse.place) + " of " +
           std::to_string(browse.found.count) + "  " + modeStatusKeys(FillMode::Browse);
}

BrowseEnd browseMode(const Modes& modes, Found found) {
    Browse browse;
    browse.found = std::move(found);
    browse.shown.fields = modes.form.fields;
    browse.shown.editors.resize(modes.form.fields.size());
    showRecord(modes, browse, browse.found.id, browse.found.record);
    for (;;) {
        drawMode(modes.form, browse.shown, FillMode::Browse, browseStatus(browse));
        const std::optional<console::KeyPress> pressed = console::waitForKey();
        console::takeUnmappedCharacter();
        browse.shown.notice.clear();
        const auto keysEnded = [&browse] {
            return changed(browse) ? BrowseEnd::KeysEndedUnsaved : BrowseEnd::KeysEnded;
        };
        if (!pressed) return keysEnded();
        // A value the single-byte field of a form without a field table cannot show whole
        // is kept as stored: an edit here would lose what the field does not show.
        const std::size_t active = browse.shown.active;
        if (active < browse.unshowable.size() && !browse.unshowable[active].empty()) {
            FieldEditor trial = browse.shown.editors[active];
            if (editField(trial, browse.shown.fields[active], *pressed) != EditOutcome::NotMine) {
                if (trial.text == browse.shown.editors[active].text) {
                    browse.shown.editors[active] = trial;  // the cursor moved
                } else {
                    console::ringBell();
                    if (!tell(modes, labelOf(modes.form, active) + ": \"" +
                                         browse.unshowable[active] +
                                         "\" cannot be shown whole here, so it is kept as "
                                         "stored; the other fields can be changed.")) {
                        return keysEnded();
                    }
                }
                continue;
            }
        }
        if (edited(modes, browse.shown, FillMode::Browse, *pressed)) continue;
        const std::optional<KeyAction> action = keyActionIn(FillMode::Browse, *pressed);
        if (!action) {
            console::ringBell();
            continue;
        }
        if (movedBetweenFields(browse.shown, *action)) continue;
        bool ended = false;
        // Leaving the record shown: its changes are discarded only when the answer says so.
        const auto mayLeave = [&modes, &browse, &ended] {
            if (!changed(browse)) return true;
            const std::optional<char> answer = ask(DISCARD_CHANGES);
            ended = !answer;
            if (answer != 'Y') return false;
            showRecord(modes, browse, browse.id, browse.record);
            return true;
        };
        const bool last = browse.shown.active + 1 >= browse.shown.editors.size();
        switch (*action) {
            case KeyAction::EnterKey:
                if (!last) {
                    enterField(browse.shown, browse.shown.active + 1);
                    break;
                }
                [[fallthrough]];
            case KeyAction::Commit:
                if (!save(modes, browse, ended)) {
                    return ended ? BrowseEnd::KeysEnded : BrowseEnd::Back;
                }
                break;
            case KeyAction::Cancel:
            case KeyAction::BackToEnter:
                if (mayLeave()) return BrowseEnd::Back;
                break;
            case KeyAction::Find:
                if (mayLeave()) return BrowseEnd::NewFind;
                break;
            case KeyAction::NextRecord:
            case KeyAction::PreviousRecord:
            case KeyAction::FirstRecord:
            case KeyAction::LastRecord:
                if (mayLeave()) moveTo(modes, browse, *action, ended);
                break;
            case KeyAction::Delete:
                if (!remove(modes, browse, ended)) {
                    return ended ? BrowseEnd::KeysEnded : BrowseEnd::Back;
                }
                break;
            case KeyAction::Help:
                ended = !showKeys(modes, FillMode::Browse);
                break;
            default:
                console::ringBell();
                break;
        }
        if (ended) return keysEnded();
    }
}

}  // namespace

bool showModeKeys(const forms::Form& form, const FillSettings& settings, FillMode mode) {
    std::vector<std::string> lines = {std::string(modeName(mode)) + " mode:"};
    for (const std::string& line : modeKeyLines(mode, false)) lines.push_back(line);
    if (settings.reasonsToStandardError) {
        for (const std::string& line : lines) {
            reportError(form.name + ": " + line.substr(line.find_first_not_of(' ')));
        }
    }
    console::hideEditorCursor();
    const bool keyCame = showLinesBox(lines);
    console::takeUnmappedCharacter();
    return keyCame;
}

ModesEnd runRecordModes(const forms::Form& form, RecordStore& store, const FillSettings& settings) {
    const Modes modes{form, store, settings};
    if (form.fields.empty()) return ModesEnd::Back;
    if (store.path.empty()) {
        return tell(modes, "Find needs -o FILE") ? ModesEnd::Back : ModesEnd::KeysEnded;
    }
    for (;;) {
        Found found;
        switch (findMode(modes, found)) {
            case FindEnd::Back:
                return ModesEnd::Back;
            case FindEnd::KeysEnded:
                return ModesEnd::KeysEnded;
            case FindEnd::Found:
                break;
        }
        switch (browseMode(modes, std::move(found))) {
            case BrowseEnd::NewFind:
                continue;
            case BrowseEnd::Back:
                return ModesEnd::Back;
            case BrowseEnd::KeysEnded:
                return ModesEnd::KeysEnded;
            case BrowseEnd::KeysEndedUnsaved:
                return ModesEnd::KeysEndedUnsaved;
        }
    }
}

}  // namespace kit
