// Editing a field that a field table describes: its text is Unicode (UTF-8 in the editor,
// the position counted in characters), each typed character taken or refused by the one
// checker's rule with the refusal in words, in the field's letter case, within its cells.
// A criterion of a query typed into such a field takes any character, up to a count.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "forms/form.h"
#include "kit/field_editor.h"

namespace kit {

// What a key did to a typed field, and why it was refused.
struct TypedEdit {
    EditOutcome outcome = EditOutcome::NotMine;
    std::optional<std::string> refusal;  // UTF-8 words, when a typed character was refused
};

// A typed field as it is first shown: its default value (CP437 in the .DEF) as UTF-8, cut to
// the field's cells, the edit position at its end.
FieldEditor startTypedField(const forms::Field& field);

// Applies one key (a CP437 character byte, or the byte 0 and a scan code) to the field.
TypedEdit editTypedField(FieldEditor& editor, const forms::Field& field, std::string_view key);

// Types one character (one the keyboard has no CP437 byte for, such as U+00D8) into the field.
TypedEdit typeIntoField(FieldEditor& editor, const forms::Field& field, char32_t character);

// The same for a criterion of a query: any character but a control or format character,
// whatever the field's type, as typed, up to limit characters (its field scrolls over it).
TypedEdit editCriterion(FieldEditor& editor, std::string_view key, std::size_t limit);
TypedEdit typeIntoCriterion(FieldEditor& editor, char32_t character, std::size_t limit);

// True when the field's text takes all its cells (the cursor then runs on, where the field
// says autoskip).
bool fieldIsFull(const FieldEditor& editor, const forms::Field& field);

}  // namespace kit
