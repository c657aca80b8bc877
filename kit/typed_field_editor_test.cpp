/*
 * Drives the editor key by key, as data entry would, and compares its text, position and refusal
 * words after the steps. The first test follows field values through a text, a decimal and an
 * upper-case field; the second follows one criterion up to its limit. The steps build on one
 * another within an editor, so changing one key alters what the later expectations must say.
 */
#include "kit/typed_field_editor.h"

#include <gtest/gtest.h>

#include "tests/support/key_bytes.h"

namespace kit {
namespace {

// The label matters because the refusal words begin with it; the traits mark the type as given.
forms::Field typed(int length, forms::FieldType type) {
    forms::Field field;
    field.number = 1;
    field.length = length;
    field.label = "Amount paid";
    field.traits.given = true;
    field.traits.typeGiven = true;
    field.traits.type = type;
    return field;
}

TEST(TypedFieldEditorTest, HoldsUnicodeAndSaysWhatItRefuses) {
    forms::Field surname = typed(8, forms::FieldType::Text);
    surname.label = "Surname";
    FieldEditor editor = startTypedField(surname);
    EXPECT_EQ(typeIntoField(editor, surname, U'Ø').outcome, EditOutcome::Done);
    for (const char c : std::string("degaard")) editTypedField(editor, surname, std::string(1, c));
    EXPECT_EQ(editor.text, "Ødegaard");
    // Ø is two bytes in UTF-8 but one character, so the position is 8 while the text holds 9
    // bytes.
    EXPECT_EQ(editor.position, 8);
    EXPECT_TRUE(fieldIsFull(editor, surname));
    const TypedEdit full = typeIntoField(editor, surname, U'x');
    EXPECT_EQ(full.outcome, EditOutcome::Refused);
    EXPECT_EQ(full.refusal, "Surname: \"Ødegaardx\" takes 9 cells; the field has 8");
    // Del at the start must remove the whole two-byte Ø, not its first byte.
    editTypedField(editor, surname, testsupport::HOME);
    editTypedField(editor, surname, testsupport::DEL);
    EXPECT_EQ(editor.text, "degaard");
    editTypedField(editor, surname, testsupport::END);
    editTypedField(editor, surname, testsupport::BACKSPACE);
    EXPECT_EQ(editor.text, "degaar");

    const forms::Field amount = typed(8, forms::FieldType::Decimal);
    FieldEditor money = startTypedField(amount);
    editTypedField(money, amount, "2");
    const TypedEdit comma = editTypedField(money, amount, ",");
    EXPECT_EQ(comma.outcome, EditOutcome::Refused);
    EXPECT_EQ(comma.refusal,
              "Amount paid: \",\" is not taken here; it holds a number with 2 "
              "decimals, such as 25.50");
    // The refused comma has left the text as it was.
    EXPECT_EQ(money.text, "2");

    forms::Field initial = typed(1, forms::FieldType::Text);
    initial.traits.letterCase = forms::LetterCase::Upper;
    FieldEditor letter = startTypedField(initial);
    EXPECT_EQ(typeIntoField(letter, initial, U'漢').outcome, EditOutcome::Refused);
    // The byte 82h becomes é and then, by the field's letter case, É, which still fits the single
    // cell.
    EXPECT_EQ(editTypedField(letter, initial, "\x82").outcome, EditOutcome::Done);  // CP437 é
    EXPECT_EQ(letter.text, "É");
}

// A criterion is not a value of its field: whatever the field's type and cells it takes any
// character as typed (a range, a list, a lower-case letter) up to its limit, but a control
// character.
TEST(TypedFieldEditorTest, CriterionTakesAnyCharacterToALimit) {
    FieldEditor criterion;
    for (const char c : std::string("15..500,x"))
        EXPECT_EQ(editCriterion(criterion, std::string(1, c), 10).outcome, EditOutcome::Done);
    // The nine characters typed so far leave room for one more, so this one reaches the limit of
    // 10 and the next is refused.
    EXPECT_EQ(typeIntoCriterion(criterion, U'ø', 10).outcome, EditOutcome::Done);
    EXPECT_EQ(criterion.text, "15..500,xø");
    EXPECT_EQ(criterion.position, 10);
    EXPECT_EQ(typeIntoCriterion(criterion, U'y', 10).outcome, EditOutcome::Refused);
    editCriterion(criterion, testsupport::HOME, 10);
    EXPECT_EQ(typeIntoCriterion(criterion, U'\u0007', 10).outcome, EditOutcome::Refused);
    // The criterion is full, but typing at the start overwrites the 1, so the count stays 10 and
    // the character is taken.
    EXPECT_EQ(typeIntoCriterion(criterion, U'~', 10).outcome, EditOutcome::Done);
    EXPECT_EQ(criterion.text, "~5..500,xø");
    // A fresh criterion is typed over, as a fresh field is.
    criterion.fresh = true;
    EXPECT_EQ(editCriterion(criterion, "=", 10).outcome, EditOutcome::Done);
    EXPECT_EQ(criterion.text, "=");
}

}  // namespace
}  // namespace kit
