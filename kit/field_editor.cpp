/*
 * Applies one key at a time to the text of a field. editField sorts the keys: a 0 with a scan code
 * goes to extendedKey, Backspace and Ctrl-U are handled on the spot, and a text byte goes to
 * typeByte, which builds the new text in full and stores it only if the length and the numeric
 * rule allow it. All state is in the caller's FieldEditor, whose position must stay within 0 and
 * the text's length, since inserting and erasing index with it.
 */
#include "kit/field_editor.h"

#include <algorithm>

#include "console/ascii.h"
#include "console/keyboard.h"
#include "forms/definitions_check.h"
#include "forms/field_text.h"

namespace kit {

namespace {

constexpr char BACKSPACE = 8;
constexpr char CTRL_U = 21;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSign(char c) {
    return c == '+' || c == '-';
}

// The text after typing byte at the edit position, or nothing when it would outgrow the field.
bool typedText(const FieldEditor& editor, const forms::Field& field, char byte,
               std::string& result) {
    result = editor.text;
    const auto at = static_cast<std::size_t>(editor.position);
    // At the end of the text there is nothing to overwrite, so both modes add the byte. Typing 9
    // at position 1 of "12" gives "192" in insert mode and "19" in overwrite mode.
    if (editor.insertMode || at == result.size()) {
        result.insert(at, 1, byte);
    } else {
        result[at] = byte;
    }
    // Overwriting does not lengthen the text, so a full field can still be changed that way.
    return static_cast<int>(result.size()) <= field.length;
}

// A numeric field takes digits, one sign in front and one decimal point.
bool numericAccepts(const FieldEditor& editor, const std::string& result, char byte) {
    const bool signFirst = !editor.text.empty() && isSign(editor.text[0]);
    // Inserting here would push the sign inward, "-5" becoming "15-5" after two digits.
    // Overwriting replaces the sign instead and may go on.
    if (editor.insertMode && editor.position == 0 && signFirst) return false;  // before the sign
    if (isDigit(byte)) return true;
    if (isSign(byte)) {
        // The signs are counted in the text as it would become, so "+" typed over the "-" of "-5"
        // is accepted.
        return editor.position == 0 && std::count_if(result.begin(), result.end(), isSign) == 1;
    }
    if (byte == '.') return std::count(result.begin(), result.end(), '.') == 1;
    return false;
}

EditOutcome typeByte(FieldEditor& editor, const forms::Field& field, char byte) {
    // A fresh field is typed into as if it were empty.
    FieldEditor typedInto = editor;
    // The text is cleared in a copy, so a refused byte leaves the old text and the fresh state as
    // they were.
    if (editor.fresh) {
        typedInto.text.clear();
        typedInto.position = 0;
    }
    std::string result;
    if (!typedText(typedInto, field, byte, result)) return EditOutcome::Refused;
    if (field.numeric && !numericAccepts(typedInto, result, byte)) return EditOutcome::Refused;
    editor.text = std::move(result);
    // Counted from the copy: in a fresh field the position becomes 1, wherever it was before.
    editor.position = typedInto.position + 1;
    editor.fresh = false;
    return EditOutcome::Done;
}

EditOutcome extendedKey(FieldEditor& editor, int scanCode) {
    const int end = static_cast<int>(editor.text.size());
    if (movedCursor(editor, scanCode, end)) return EditOutcome::Done;
    switch (scanCode) {
        case console::SCAN_DEL:
            // At the end of the text Del removes nothing, yet the key counts as applied.
            if (editor.position < end)
                editor.text.erase(static_cast<std::size_t>(editor.position), 1);
            return EditOutcome::Done;
        default:
            return EditOutcome::NotMine;
    }
}

}  // namespace

FieldEditor startField(const forms::Field& field) {
    FieldEditor editor;
    if (forms::defaultFault(field.defaultValue, field.numeric).kind != forms::DefaultFault::NONE) {
        return editor;
    }
    // The cut comes before the trimming because it can leave new blanks at the end: "AB  C" cut to
    // 4 is "AB  " and ends as "AB". A negative length is raised to 0, as the cast would make it a
    // huge count.
    editor.text = console::withoutTrailingBlanks(
        std::string_view(field.defaultValue)
            .substr(0, static_cast<std::size_t>(std::max(field.length, 0))));
    editor.position = static_cast<int>(editor.text.size());
    return editor;
}

bool movedCursor(FieldEditor& editor, int scanCode, int end) {
    switch (scanCode) {
        case console::SCAN_LEFT:
            editor.position = std::max(editor.position - 1, 0);
            return true;
        // At the end the position stays put, but the key is still reported as taken.
        case console::SCAN_RIGHT:
            editor.position = std::min(editor.position + 1, end);
            return true;
        case console::SCAN_HOME:
            editor.position = 0;
            return true;
        case console::SCAN_END:
            editor.position = end;
            return true;
        case console::SCAN_INS:
            editor.insertMode = !editor.insertMode;
            return true;
        default:
            return false;
    }
}

EditOutcome editField(FieldEditor& editor, const forms::Field& field, std::string_view key) {
    if (key.empty()) return EditOutcome::NotMine;
    const char first = key[0];
    if (first == '\0') {
        if (key.size() != 2) return EditOutcome::NotMine;
        // The cast keeps scan codes above 127 positive where char is signed.
        const EditOutcome outcome = extendedKey(editor, static_cast<unsigned char>(key[1]));
        if (outcome != EditOutcome::NotMine) editor.fresh = false;  // an editing key
        return outcome;
    }
    if (first == BACKSPACE) {
        editor.fresh = false;
        if (editor.position == 0) return EditOutcome::Refused;
        // The position moves back first and the byte now under it goes: "abc" at 2 becomes "ac" at
        // 1.
        editor.text.erase(static_cast<std::size_t>(--editor.position), 1);
        return EditOutcome::Done;
    }
    if (first == CTRL_U) {
        editor.fresh = false;
        editor.text.clear();
        editor.position = 0;
        return EditOutcome::Done;
    }
    if (!forms::isTextByte(first)) return EditOutcome::NotMine;
    return typeByte(editor, field, first);
}

}  // namespace kit
