/*
 * Turns keys and characters into changes of a field's UTF-8 text. Both kinds of text, field values
 * and query criteria, share editWith for the editing keys and differ in the function it calls for
 * a character. That function builds the candidate text first, checks it against its limit, and
 * stores it only when it passes, so a refused character leaves text, position and freshness as
 * they were. Positions count characters, so edits decode the text to code points and encode it
 * again.
 */
#include "kit/typed_field_editor.h"

#include <algorithm>

#include "console/ascii.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "forms/field_text.h"
#include "kit/records/field_value_check.h"
#include "kit/records/unicode_text.h"

namespace kit {

namespace {

constexpr char BACKSPACE = 8;
constexpr char CTRL_U = 21;

// Text that does not decode as UTF-8 is edited as if it were empty.
std::u32string charactersOf(const FieldEditor& editor) {
    return codePointsOf(editor.text).value_or(std::u32string());
}

void keep(FieldEditor& editor, const std::u32string& characters) {
    editor.text = utf8Of(characters);
}

// Cursor movement gets the first try, bounded by the number of characters. Del at the end of the
// text changes nothing but still counts as handled.
EditOutcome extendedKey(FieldEditor& editor, int scanCode) {
    std::u32string characters = charactersOf(editor);
    const int end = static_cast<int>(characters.size());
    if (movedCursor(editor, scanCode, end)) return EditOutcome::Done;
    switch (scanCode) {
        case console::SCAN_DEL:
            if (editor.position < end) {
                characters.erase(static_cast<std::size_t>(editor.position), 1);
                keep(editor, characters);
            }
            return EditOutcome::Done;
        default:
            return EditOutcome::NotMine;
    }
}

// The characters after typing one at the edit position (a fresh field is typed into as if
// it were empty), and the place it takes.
std::u32string withCharacter(const FieldEditor& editor, char32_t character, std::size_t& at) {
    std::u32string characters = editor.fresh ? std::u32string() : charactersOf(editor);
    at = static_cast<std::size_t>(editor.fresh ? 0 : editor.position);
    // At the end there is nothing to overwrite, so the character is appended in either mode.
    // Typing x at position 1 of "abc" gives "axbc" in insert mode and "axc" otherwise.
    if (editor.insertMode || at >= characters.size()) {
        characters.insert(at, 1, character);
    } else {
        characters[at] = character;
    }
    return characters;
}

// Called once the candidate has passed its checks. The position goes just past the new character,
// and later typing no longer replaces the whole text.
void took(FieldEditor& editor, const std::u32string& characters, std::size_t at) {
    keep(editor, characters);
    editor.position = static_cast<int>(at) + 1;
    editor.fresh = false;
}

// One key: an editing key, or a character (a CP437 byte's) that type takes or refuses.
template <typename TypeCharacter>
TypedEdit editWith(FieldEditor& editor, std::string_view key, TypeCharacter type) {
    if (key.empty()) return {};
    const char first = key[0];
    // The byte 0 announces a scan code, so the key must be exactly two bytes long.
    if (first == '\0') {
        if (key.size() != 2) return {};
        const EditOutcome outcome = extendedKey(editor, static_cast<unsigned char>(key[1]));
        // A key left to the caller keeps the field fresh, so the next typed character still
        // replaces the default value; a cursor key ends that, and typing then edits the default.
        if (outcome != EditOutcome::NotMine) editor.fresh = false;
        return {outcome, std::nullopt};
    }
    if (first == BACKSPACE) {
        editor.fresh = false;
        if (editor.position == 0) return {EditOutcome::Refused, std::nullopt};
        std::u32string characters = charactersOf(editor);
        // The position steps back first, because the character to remove is the one before it: at
        // 3 in "abc", index 2 goes and the position becomes 2.
        characters.erase(static_cast<std::size_t>(--editor.position), 1);
        keep(editor, characters);
        return {EditOutcome::Done, std::nullopt};
    }
    if (first == CTRL_U) {
        editor.fresh = false;
        editor.text.clear();
        editor.position = 0;
        return {EditOutcome::Done, std::nullopt};
    }
    if (!forms::isTextByte(first)) return {};
    return type(console::cp437Glyph(static_cast<std::uint8_t>(first)));
}

}  // namespace

FieldEditor startTypedField(const forms::Field& field) {
    FieldEditor editor;
    std::u32string characters =
        codePointsOf(console::cp437ToUtf8(console::withoutTrailingBlanks(field.defaultValue)))
            .value_or(std::u32string());
    // The limit is in cells, not characters, so the width is measured again after each character
    // dropped. A negative length counts as 0; cast directly it would become a huge limit and
    // nothing would be cut.
    while (cellsOf(characters) > static_cast<std::size_t>(std::max(field.length, 0))) {
        characters.pop_back();
    }
    keep(editor, characters);
    editor.position = static_cast<int>(characters.size());
    return editor;
}

TypedEdit typeIntoField(FieldEditor& editor, const forms::Field& field, char32_t character) {
    if (auto refusal = characterRefusal(field, character)) {
        return {EditOutcome::Refused, std::move(refusal)};
    }
    std::size_t at = 0;
    // The character is converted for the field before the width is measured, so the check sees the
    // text that would be stored.
    const std::u32string characters = withCharacter(editor, typedCharacter(field, character), at);
    // The whole candidate is measured, not the old text plus one, so overwriting can succeed in a
    // field that is already full.
    if (const std::size_t width = cellsOf(characters);
        width > static_cast<std::size_t>(field.length)) {
        return {EditOutcome::Refused, widthRefusal(field, utf8Of(characters), width, field.length)};
    }
    took(editor, characters, at);
    return {EditOutcome::Done, std::nullopt};
}

TypedEdit editTypedField(FieldEditor& editor, const forms::Field& field, std::string_view key) {
    return editWith(editor, key,
                    [&](char32_t character) { return typeIntoField(editor, field, character); });
}

// The limit counts characters rather than cells, and a refusal here carries no words for the
// caller to show.
TypedEdit typeIntoCriterion(FieldEditor& editor, char32_t character, std::size_t limit) {
    if (excludedCategory(character)) return {EditOutcome::Refused, std::nullopt};
    std::size_t at = 0;
    const std::u32string characters = withCharacter(editor, character, at);
    if (characters.size() > limit) return {EditOutcome::Refused, std::nullopt};
    took(editor, characters, at);
    return {EditOutcome::Done, std::nullopt};
}

TypedEdit editCriterion(FieldEditor& editor, std::string_view key, std::size_t limit) {
    return editWith(editor, key, [&](char32_t character) {
        return typeIntoCriterion(editor, character, limit);
    });
}

bool fieldIsFull(const FieldEditor& editor, const forms::Field& field) {
    return cellsOf(charactersOf(editor)) >= static_cast<std::size_t>(field.length);
}

}  // namespace kit
