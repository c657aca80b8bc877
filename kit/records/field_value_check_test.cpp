/*
 * Drives the value checker with typed texts and holds it to exact results: the stored text when a
 * value is taken, the full wording when it is refused. The tests build a field through one helper
 * and run tables of cases through another, which calls checkValue with a fixed day so that date
 * limits do not move with the clock. The last test calls the minor-unit conversions directly.
 * Since refusals are compared word for word, a change to a message in the checker needs the same
 * change here.
 */
#include "kit/records/field_value_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit {
namespace {

// A day the checks run on: 2 January 2027.
constexpr DateNumber TODAY = 20270102;

// One row of a table. An empty refusal marks the text as one to be taken, so stored is compared
// only then; in a refused row it is left empty and not looked at.
struct ValueCase {
    std::string typed;
    std::string stored;   // what the record keeps, when taken
    std::string refusal;  // the words, when refused
};

// Builds a field whose entry and type both count as given. The two flags are set here over
// whatever the caller's traits say, so a test that needs them off must clear them on the returned
// field.
forms::Field typedField(std::string label, int length, forms::FieldTraits traits) {
    forms::Field field;
    field.number = 1;
    field.length = length;
    field.label = std::move(label);
    traits.given = true;
    traits.typeGiven = true;
    field.traits = std::move(traits);
    return field;
}

void expectCases(const forms::Field& field, const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        // The field's own length serves as the cell count, so these cases cover fields that stand
        // alone, not values joined from several parts.
        const ValueCheck checked = checkValue(field, c.typed, field.length, TODAY);
        if (c.refusal.empty()) {
            EXPECT_FALSE(checked.refusal) << c.typed << ": " << checked.refusal.value_or("");
            EXPECT_EQ(checked.value, c.stored) << c.typed;
        } else {
            // A text taken against expectation is shown as "(taken: ...)" with its stored value,
            // which cannot equal the expected words, so the failure tells what the checker kept.
            EXPECT_EQ(checked.refusal.value_or("(taken: " + checked.value + ")"), c.refusal)
                << c.typed;
        }
    }
}

// An entry that names no type (as make --fields writes one) leaves a numeric field of the
// .DEF a number, as it is on a form without a field table; a type given governs instead.
TEST(ValueCheckTest, EntryWithoutTypeKeepsTheNumericFlag) {
    // With typeGiven off, the numeric flag decides: "-12.5" is stored as typed, with no places
    // added, and "x7" is refused as a whole text.
    forms::Field number = typedField("Member number", 6, forms::FieldTraits{});
    number.traits.typeGiven = false;
    number.numeric = true;
    expectCases(
        number,
        {
            {"1234", "1234", ""},
            {"-12.5", "-12.5", ""},
            {"x7", "", "Member number: \"x7\" is not taken; it holds a number, such as 1000.00"},
        });
    // The numeric flag is still set here, so taking "x7" proves that the given type wins over it.
    number.traits.typeGiven = true;  // "type": "text" said outright
    expectCases(number, {{"x7", "x7", ""}});
}

// Width is counted in cells, not bytes: "Ødegaard" is 9 bytes but fits 8 cells. The literal with
// U+200B is split before "B" because a hex escape takes in every hex digit that follows it, and B
// is one.
TEST(ValueCheckTest, TextTakesAnyCharacterThatShows) {
    forms::FieldTraits traits;
    const forms::Field surname = typedField("Surname", 8, traits);
    expectCases(
        surname,
        {
            {"Ødegaard", "Ødegaard", ""},
            {"Zoë", "Zoë", ""},
            {"Zoe\xCC\x88", "Zoë", ""},  // e and a combining diaeresis: one character in NFC
            {"Łukasz", "Łukasz", ""},
            {"€ — Ł", "€ — Ł", ""},
            {"  Ann\xC2\xA0", "Ann", ""},       // leading and trailing white space, U+00A0 too
            {"\xC2\xA0\xE2\x80\x83 ", "", ""},  // only white space is blank
            {"Ødegaards", "", "Surname: \"Ødegaards\" takes 9 cells; the field has 8"},
            {"A\x07", "", "Surname: U+0007 (a control character) is not taken here; it holds text"},
            {"A\xE2\x80\x8B"
             "B",
             "", "Surname: U+200B (a format character) is not taken here; it holds text"},
            {"\xEE\x80\x80", "",
             "Surname: U+E000 (a private-use character) is not taken here; it holds text"},
            {"\xCD\xB8", "",
             "Surname: U+0378 (an unassigned code point) is not taken here; it holds text"},
            {"A\xFF", "", "Surname: the text is not UTF-8"},
            {"\xED\xA0\x80", "", "Surname: the text is not UTF-8"},  // a surrogate's bytes
        });
    // One character can still be too wide: "漢" fills two cells, while "É", two bytes in UTF-8,
    // fills one.
    const forms::Field initial = typedField("Initial", 1, traits);
    expectCases(initial, {
                             {"漢", "", "Initial: \"漢\" takes 2 cells; the field has 1"},
                             {"É", "É", ""},
                         });
}

// Refusals come at two stages. "4.5" fails on a single character, so the message names "." and
// says "here"; "-" is made of allowed characters but is no number, so the whole text is named.
// Both limits are inclusive at the top end shown: 120 is taken, 121 is not.
TEST(ValueCheckTest, IntegerTakesWholeNumbersWithinItsLimits) {
    forms::FieldTraits traits;
    traits.type = forms::FieldType::Integer;
    traits.min = forms::Limit{false, 0};
    traits.max = forms::Limit{false, 120};
    const forms::Field age = typedField("Age", 4, traits);
    expectCases(
        age, {
                 {"42", "42", ""},
                 {"007", "7", ""},
                 {"+5", "5", ""},
                 {"120", "120", ""},
                 {"121", "", "Age: 121 is more than 120, the most it takes"},
                 {"-1", "", "Age: -1 is less than 0, the least it takes"},
                 {"4.5", "", "Age: \".\" is not taken here; it holds a whole number from 0 to 120"},
                 {"1 2", "", "Age: \" \" is not taken here; it holds a whole number from 0 to 120"},
                 {"-", "", "Age: \"-\" is not taken; it holds a whole number from 0 to 120"},
             });
}

TEST(ValueCheckTest, DecimalKeepsPlacesNeverDropsASeparator) {
    forms::FieldTraits traits;
    traits.type = forms::FieldType::Decimal;
    traits.places = 2;
    traits.min = forms::Limit{false, 0};
    forms::Field amount = typedField("Amount paid", 8, traits);
    // The lower limit is lifted first so that "-5.3" can show how a negative amount is stored. A
    // third decimal is refused rather than rounded: "25.505" does not become 25.50 or 25.51.
    amount.traits.min.reset();
    expectCases(amount, {
                            {"25.5", "25.50", ""},
                            {"25", "25.00", ""},
                            {".5", "0.50", ""},
                            {"-5.3", "-5.30", ""},
                            {"25,50", "",
                             "Amount paid: \",\" is not taken here; it holds a number with 2 "
                             "decimals, such as 25.50"},
                            {"25.505", "",
                             "Amount paid: \"25.505\" is not taken; it holds a number with 2 "
                             "decimals, such as 25.50"},
                            {"1.2.3", "",
                             "Amount paid: \"1.2.3\" is not taken; it holds a number with 2 "
                             "decimals, such as 25.50"},
                        });
    // The message shows the value and the limit with the field's places, so typed "-5.3" is
    // reported as -5.30 against 0.00.
    amount.traits.min = forms::Limit{false, 0};
    expectCases(amount, {{"-5.3", "", "Amount paid: -5.30 is less than 0.00, the least it takes"}});
    // With decimalComma the comma is accepted beside the point, but the stored text has a point
    // either way: "25,5" becomes "25.50".
    forms::FieldTraits comma = traits;
    comma.decimalComma = true;
    comma.min.reset();
    expectCases(typedField("Amount paid", 8, comma), {
                                                         {"25,5", "25.50", ""},
                                                         {"25.50", "25.50", ""},
                                                     });
}

TEST(ValueCheckTest, DateIsARealDayStoredAsIso) {
    forms::FieldTraits traits;
    traits.type = forms::FieldType::Date;
    traits.format = "DD.MM.YYYY";
    // A limit made with true counts from the day of the check: offset 0 is TODAY, so 3 January
    // 2027 is one day too late. The refusal writes both dates in the field's format, although the
    // store gets ISO.
    traits.max = forms::Limit{true, 0};
    const forms::Field born = typedField("Born", 10, traits);
    // Day and month may have one digit, and eight digits may stand without separators: "02011990"
    // is read as 02, 01, 1990. A two-digit year is refused, so no century is ever assumed for
    // "1.1.24".
    expectCases(
        born,
        {
            {"29.02.2024", "2024-02-29", ""},
            {"1.3.2000", "2000-03-01", ""},
            {"02011990", "1990-01-02", ""},
            {"29.02.2023", "", "Born: \"29.02.2023\" is not a date: February 2023 has 28 days"},
            {"31 02 2010", "", "Born: \"31 02 2010\" is not a date: February 2010 has 28 days"},
            {"01.13.2010", "", "Born: \"01.13.2010\" is not a date: there is no month 13"},
            {"03.01.2027", "", "Born: 03.01.2027 is after 02.01.2027, the latest it takes"},
            {"1.1.24", "",
             "Born: \"1.1.24\" is not a date; it holds a date as DD.MM.YYYY, such as 31.12.2024"},
            {"x", "",
             "Born: \"x\" is not taken here; it holds a date as DD.MM.YYYY, such as 31.12.2024"},
        });
}

// Matching ignores case and stores the spelling of the list. "Sen" fits only Senior, but "s" fits
// Senior and Student, so the refusal names both instead of picking the first.
TEST(ValueCheckTest, ChoiceCompletesAUniquePrefix) {
    forms::FieldTraits traits;
    traits.type = forms::FieldType::Choice;
    traits.choices = {{"Junior", ""}, {"Adult", ""}, {"Senior", ""}, {"Student", ""}};
    const forms::Field kind = typedField("Membership", 7, traits);
    expectCases(
        kind,
        {
            {"Adult", "Adult", ""},
            {"a", "Adult", ""},
            {"SENIOR", "Senior", ""},
            {"Sen", "Senior", ""},
            {"s", "", "Membership: \"s\" could be Senior or Student; type more of it"},
            {"x", "",
             "Membership: \"x\" is not taken; it holds one of Junior, Adult, Senior, Student"},
        });
    // Here each choice pairs the stored code with words that appear only in the refusal. The case
    // rule runs before the match, which is why typed "x" is reported as "X".
    forms::FieldTraits letters;
    letters.type = forms::FieldType::Choice;
    letters.letterCase = forms::LetterCase::Upper;
    letters.choices = {{"J", "Junior"}, {"A", "Adult"}, {"S", "Senior"}};
    expectCases(typedField("Kind", 1, letters),
                {
                    {"j", "J", ""},
                    {"x", "",
                     "Kind: \"X\" is not taken; it holds one of J (Junior), A (Adult), S (Senior)"},
                });
}

TEST(ValueCheckTest, EmailTelephonePatternAndCase) {
    forms::FieldTraits email;
    email.type = forms::FieldType::Email;
    expectCases(
        typedField("Email", 30, email),
        {
            {"ann@example.org", "ann@example.org", ""},
            {"ann@", "",
             "Email: \"ann@\" is not taken; it holds an e-mail address, such as ann@example.org"},
            {"ann @x.org", "",
             "Email: \" \" is not taken here; it holds an e-mail address, such as ann@example.org"},
        });
    // Spaces are kept in the stored number. "+" is an allowed character, so "1+2" passes the
    // character check and fails on the form of the whole.
    forms::FieldTraits tel;
    tel.type = forms::FieldType::Tel;
    expectCases(
        typedField("Phone", 20, tel),
        {
            {"+44 20 7946 0000", "+44 20 7946 0000", ""},
            {"12x", "",
             "Phone: \"x\" is not taken here; it holds a telephone number, such as +44 20 7946 "
             "0000"},
            {"1+2", "",
             "Phone: \"1+2\" is not taken; it holds a telephone number, such as +44 20 7946 0000"},
        });
    // The pattern sees the text after the case rule: "ab123" would not match [A-Z]{2} as typed,
    // but "AB123" does.
    forms::FieldTraits code;
    code.pattern = "[A-Z]{2}[0-9]{3}";
    code.letterCase = forms::LetterCase::Upper;
    expectCases(
        typedField("Code", 5, code),
        {
            {"ab123", "AB123", ""},
            {"ab12", "", "Code: \"AB12\" is not taken; it must match the pattern [A-Z]{2}[0-9]{3}"},
        });
    // Help text, when set, takes the place of the raw pattern in the refusal.
    code.help = "two letters and three digits";
    expectCases(typedField("Code", 5, code),
                {{"1", "", "Code: \"1\" is not taken; two letters and three digits"}});
    // The case rule reaches beyond ASCII, as Ł, Ó and Ź show.
    forms::FieldTraits lower;
    lower.letterCase = forms::LetterCase::Lower;
    expectCases(typedField("Town", 10, lower), {{"ŁÓDŹ", "łódź", ""}});
}

// Blankness is settled before the character check: an integer field refuses a space inside "1 2",
// yet a lone U+2002 gives an empty value. Only a necessary field refuses it, with a sentence of
// its own.
TEST(ValueCheckTest, BlankIsEmptyAlsoForANecessaryField) {
    forms::FieldTraits traits;
    traits.type = forms::FieldType::Integer;
    forms::Field count = typedField("Count", 4, traits);
    expectCases(count, {{"\xE2\x80\x82", "", ""}});
    count.necessary = true;
    expectCases(count, {{" \xC2\xA0", "", "Count must be filled in."}});
}

TEST(ValueCheckTest, MinorUnitsAndTheirText) {
    EXPECT_EQ(minorUnitsOf("25.5", 2, false), 2550);
    EXPECT_EQ(minorUnitsOf("25,5", 2, false), std::nullopt);
    // The sign must survive a whole part of zero, in both directions: "-0.07" is -7, and -7 needs
    // a padded zero to read "-0.07" again.
    EXPECT_EQ(minorUnitsOf("-0.07", 2, false), -7);
    // Twenty digits do not fit in 64 bits, so the result is nothing rather than a wrapped number.
    EXPECT_EQ(minorUnitsOf("99999999999999999999", 2, false), std::nullopt);
    EXPECT_EQ(decimalText(-7, 2), "-0.07");
    EXPECT_EQ(decimalText(2550, 0), "2550");
    // The smallest value has no positive counterpart in 64 bits, so writing it by plain negation
    // would overflow.
    EXPECT_EQ(decimalText(INT64_MIN, 2), "-92233720368547758.08");
}

}  // namespace
}  // namespace kit
