/*
 * Drives the field editor with key sequences and checks the text, the position and the outcome of
 * keys. Most behaviour sits in one table of cases, run through afterKeys, which folds the final
 * text and the number of refused keys into a single string. The separate tests cover what that
 * string cannot show: the starting state, keys handed back to the form, the fresh flag and the
 * limits of the position.
 */
#include "kit/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "tests/support/key_bytes.h"

namespace kit {
namespace {

using testsupport::BACKSPACE;
using testsupport::ctrl;
using testsupport::DEL;
using testsupport::END;
using testsupport::ENTER;
using testsupport::ESC;
using testsupport::F10;
using testsupport::HOME;
using testsupport::INS;
using testsupport::LEFT;
using testsupport::RIGHT;
using testsupport::TAB;
using testsupport::UP;

forms::Field textField(int length, std::string defaultValue = "") {
    forms::Field field;
    field.length = length;
    field.defaultValue = std::move(defaultValue);
    return field;
}

forms::Field numberField(int length, std::string defaultValue = "") {
    forms::Field field = textField(length, std::move(defaultValue));
    field.numeric = true;
    return field;
}

// The text after the keys, each one a key; "!" stands for a key that must be refused. A
// fresh field is one the cursor has just come into.
std::string afterKeys(const forms::Field& field, const std::vector<std::string>& keys,
                      bool fresh = false) {
    // startField leaves the field not fresh, so the flag must be set after it.
    FieldEditor editor = startField(field);
    editor.fresh = fresh;
    // Kept apart from the text and added at the end, so "ABC!" says that one key was refused but
    // not which. A key that is not the editor's own leaves no mark.
    std::string refused;
    for (const std::string& key : keys) {
        if (editField(editor, field, key) == EditOutcome::Refused) refused += '!';
    }
    return editor.text + refused;
}

// The cut falls after the blank, "ABC ", so the trimming is needed to reach "ABC". A default of
// blanks alone trims to nothing.
TEST(FieldEditorTest, StartsWithDefaultCutAndTrimmedAtItsEnd) {
    const FieldEditor cut = startField(textField(4, "ABC DEF"));
    EXPECT_EQ(cut.text, "ABC");
    EXPECT_EQ(cut.position, 3);
    EXPECT_FALSE(cut.insertMode);
    EXPECT_EQ(startField(textField(8, "  ")).text, "");
}

struct EditCase {
    const char* title;
    forms::Field field;
    std::vector<std::string> keys;
    std::string expected;  // the text, then one "!" per refused key
    // Last and with a default, so that the rows for a field that is not fresh can leave it out.
    bool fresh = false;
};

// Some rows hinge on where the key lands. In "1.5" two Lefts lead from position 3 to 1, onto the
// point, so the new point replaces it and one remains. In "ABC" of length 3, Left leads to
// position 2, where overwriting still fits, while the insert from home would make 4 characters and
// is refused. In the fresh "12" the refused "a" must leave the field fresh, so "3" replaces the
// whole text and gives "3!"; had the flag been lost, the result would be "123!". The fresh "-"
// passes because the old digits are gone before the sign is judged.
const EditCase EDIT_CASES[] = {
    {"typed after the default", textField(8, "AB"), {"C", "D"}, "ABCD"},
    {"typed over from home", textField(8, "ABCD"), {HOME, "x", "y"}, "xyCD"},
    {"inserted from home", textField(8, "ABCD"), {HOME, INS, "x"}, "xABCD"},
    {"insert then overwrite", textField(8, "ABCD"), {HOME, INS, "x", INS, "y"}, "xyBCD"},
    {"length limit on typing", textField(3, "AB"), {"C", "D"}, "ABC!"},
    {"length limit on insert", textField(3, "ABC"), {HOME, INS, "x"}, "ABC!"},
    {"overwrite at a full end", textField(3, "ABC"), {LEFT, "z"}, "ABz"},
    {"backspace and delete", textField(8, "ABCD"), {BACKSPACE, HOME, DEL}, "BC"},
    {"backspace at the start", textField(8, "AB"), {HOME, BACKSPACE}, "AB!"},
    {"ctrl-u empties", textField(8, "ABCD"), {ctrl('U'), "z"}, "z"},
    {"end after home", textField(8, "AB"), {HOME, END, "C"}, "ABC"},
    {"a letter in a number", numberField(8, "12"), {"a", "3"}, "123!"},
    {"a second point", numberField(8, "1.5"), {"."}, "1.5!"},
    {"a point over the point", numberField(8, "1.5"), {LEFT, LEFT, "."}, "1.5"},
    {"a leading sign", numberField(8, "12"), {HOME, INS, "-"}, "-12"},
    {"a sign not in front", numberField(8, "12"), {"-"}, "12!"},
    {"a second sign", numberField(8, "-12"), {HOME, INS, "+"}, "-12!"},
    {"a sign over the sign", numberField(8, "-12"), {HOME, "+"}, "+12"},
    {"a digit before the sign", numberField(8, "-1"), {HOME, INS, "5"}, "-1!"},
    {"a blank in a number", numberField(8, ""), {" "}, "!"},
    {"glyph bytes are text", textField(8, ""), {"\x82", "\x7f"}, "\x82\x7f"},
    {"fresh: typing replaces", textField(8, "AB"), {"C", "D"}, "CD", true},
    {"fresh: a full field is replaced", textField(2, "AB"), {"C"}, "C", true},
    {"fresh: a sign replaces a number", numberField(8, "12"), {"-", "3"}, "-3", true},
    {"fresh: a refused letter keeps it", numberField(8, "12"), {"a", "3"}, "3!", true},
    {"fresh: Left keeps the text", textField(8, "AB"), {LEFT, "x"}, "Ax", true},
    {"fresh: Right keeps the text", textField(8, "AB"), {RIGHT, "C"}, "ABC", true},
    {"fresh: Home keeps the text", textField(8, "AB"), {HOME, "x"}, "xB", true},
    {"fresh: End keeps the text", textField(8, "AB"), {END, "C"}, "ABC", true},
    {"fresh: Backspace keeps the text", textField(8, "AB"), {BACKSPACE, "C"}, "AC", true},
    {"fresh: Del keeps the text", textField(8, "AB"), {DEL, "C"}, "ABC", true},
    {"fresh: Ins keeps the text", textField(8, "AB"), {INS, "C"}, "ABC", true},
};

// Each case starts with an editor of its own, so no state carries over, and the title tells which
// row failed.
TEST(FieldEditorTest, GivesTheTextTheKeysMake) {
    for (const EditCase& c : EDIT_CASES) {
        EXPECT_EQ(afterKeys(c.field, c.keys, c.fresh), c.expected) << c.title;
    }
}

TEST(FieldEditorTest, LeavesMovingAndSubmittingKeysToTheForm) {
    const forms::Field field = textField(8, "AB");
    FieldEditor editor = startField(field);
    for (const std::string& key : {TAB, ENTER, ESC, F10, UP}) {
        EXPECT_EQ(editField(editor, field, key), EditOutcome::NotMine);
    }
    // Handing a key back must leave no trace: the text and the position are still those startField
    // gave.
    EXPECT_EQ(editor.text, "AB");
    EXPECT_EQ(editor.position, 2);
}

TEST(FieldEditorTest, StaysFreshThroughKeysThatAreNotItsOwn) {
    const forms::Field field = textField(8, "AB");
    FieldEditor editor = startField(field);
    editor.fresh = true;
    // Tab is turned away as a byte that is not text and F10 as an unknown scan code; neither way
    // out may clear the flag, or the "C" below would be added to "AB" instead of replacing it.
    EXPECT_EQ(editField(editor, field, "\t"), EditOutcome::NotMine);
    EXPECT_EQ(editField(editor, field, F10), EditOutcome::NotMine);
    EXPECT_TRUE(editor.fresh);
    EXPECT_EQ(editField(editor, field, "C"), EditOutcome::Done);
    EXPECT_EQ(editor.text, "C");
    EXPECT_EQ(editor.position, 1);
    EXPECT_FALSE(editor.fresh);
}

// Letters in a numeric field and a control byte in a text field empty the whole default, not just
// the offending part. Being too long is no such fault: "12345" in a field of 3 is cut to "123".
TEST(FieldEditorTest, StartsEmptyWhenItWouldRefuseTheDefault) {
    EXPECT_EQ(startField(numberField(9, "sixteen letters!")).text, "");
    EXPECT_EQ(startField(textField(8, "a\x01")).text, "");
    const FieldEditor cut = startField(numberField(3, "12345"));
    EXPECT_EQ(cut.text, "123");
    EXPECT_EQ(cut.position, 3);
}

// The default leaves the position at the end, so Right has nowhere to go and must stay at 2. After
// Home, Left must stay at 0 and not reach -1.
TEST(FieldEditorTest, KeepsThePositionWithinTheText) {
    const forms::Field field = textField(8, "AB");
    FieldEditor editor = startField(field);
    editField(editor, field, RIGHT);
    EXPECT_EQ(editor.position, 2);
    editField(editor, field, HOME);
    editField(editor, field, LEFT);
    EXPECT_EQ(editor.position, 0);
}

}  // namespace
}  // namespace kit
