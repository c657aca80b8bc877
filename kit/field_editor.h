// Editing the text of one input field of a form: the edit position, insert or overwrite,
// the field's length as the limit, and the characters a numeric field accepts.
#pragma once

#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

struct FieldEditor {
    std::string text;  // CP437 bytes, never longer than the field
    int position = 0;  // edit position, 0 to the text length
    bool insertMode = false;
    // The cursor has just come into the field: the first character it takes replaces the
    // whole text; an editing key keeps the text and ends this.
    bool fresh = false;
};

// A field as it is first shown: its default value cut to the field's length, trailing
// blanks removed, the edit position at the end of that text, overwrite mode. A default the
// field would refuse as typed text (forms::defaultFault) is not shown: the field starts empty.
FieldEditor startField(const forms::Field& field);

enum class EditOutcome {
    Done,     // the key was applied (the text or the position may not have changed)
    Refused,  // the key is refused: the bell rings, nothing changed (a fresh field stays so)
    NotMine,  // not an editing key (moving between fields, submitting, Esc)
};

// Applies a cursor key to an editor whose text holds end characters: Left, Right, Home and
// End move the edit position, Ins switches insert mode. False for any other scan code.
bool movedCursor(FieldEditor& editor, int scanCode, int end);

// Applies one key (a character byte, or the byte 0 and a scan code) to the field's text.
EditOutcome editField(FieldEditor& editor, const forms::Field& field, std::string_view key);

}  // namespace kit
