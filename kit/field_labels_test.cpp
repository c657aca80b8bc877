/*
 * Checks how labelFields names a form's fields from the text painted beside them. Each test starts
 * from blankScreen, draws with putText, describes its fields with fieldAt and compares the strings
 * that labelsOf returns, in field order. The parameterised cases vary the text to the left of a
 * single field. The later tests put several fields on one screen to pin down where a label stops
 * and how repeated or missing labels are numbered.
 */
#include "kit/field_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/painted_screen.h"

namespace kit {
namespace {

// A cell is two bytes, character then attribute, so the loop steps by two and fills both. All
// cells get the same attribute, which leaves the characters as the only thing that can set a label
// apart.
Screen blankScreen() {
    Screen screen{};
    for (std::size_t i = 0; i < screen.size(); i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x17;
    }
    return screen;
}

// Writes character bytes only and leaves the attributes alone. One byte fills one column, so CP437
// glyphs are given as \x escapes; the text is not clipped, and callers must keep it within the
// row.
void putText(Screen& screen, int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        screen[cellAt(row, col + static_cast<int>(i))] = static_cast<std::uint8_t>(text[i]);
    }
}

Field fieldAt(int number, int row, int col, int length) {
    Field field;
    field.number = number;
    field.row = row;
    field.col = col;
    field.length = length;
    return field;
}

// Takes the fields by value because labelFields writes the labels into them; this also lets a test
// pass a braced list.
std::vector<std::string> labelsOf(const Screen& screen, std::vector<Field> fields) {
    labelFields(screen, fields);
    std::vector<std::string> labels;
    for (const Field& field : fields) labels.push_back(field.label);
    return labels;
}

struct TextCase {
    const char* title;
    std::string rowText;  // row 5 from column 1; the field starts at column 40
    std::string label;
};

class TextLabel : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextLabel, IsTheNameLeftOfTheField) {
    Screen screen = blankScreen();
    putText(screen, 5, 1, GetParam().rowText);
    EXPECT_EQ(labelsOf(screen, {fieldAt(1, 5, 40, 5)}), std::vector<std::string>{GetParam().label});
}

// Each row text is padded to 39 columns by the fixture's blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLabel,
    ::testing::Values(TextCase{"colon and blanks", "  Customer number : ", "Customer number"},
                      TextCase{"all trailing punctuation", "  Limit ..= > [ (", "Limit"},
                      TextCase{"back to two blanks", "Old text  New name:", "New name"},
                      TextCase{"back to a frame glyph", "\xBA Name\xB3Street:", "Street"},
                      TextCase{"shade glyph", "\xB1\xB1Total", "Total"},
                      TextCase{"row start", "Amount", "Amount"},
                      TextCase{"quotes commas and markup",
                               "  Say \"hi\", <b> & 'x' =", "Say \"hi\", <b> & 'x'"},
                      TextCase{"inner punctuation kept", "  Last pay.date:", "Last pay.date"},
                      TextCase{"cp437 letter counts", "  \x94l", "\x94l"},
                      TextCase{"no letter or digit", "  ---", "field 1"},
                      TextCase{"only blanks", "", "field 1"},
                      TextCase{"zero bytes are blanks", std::string("Code\0\0Name", 10), "Name"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "row start" becomes
        // "row_start". Titles must still differ from each other after this replacement.
        std::string name;
        for (const char c : std::string(info.param.title)) name += std::isalnum(c) ? c : '_';
        return name;
    });

TEST(FieldLabels, StopAtTheFieldToTheLeft) {
    Screen screen = blankScreen();
    // The first field covers columns 9 to 12 and the second starts at 17, so only " to " lies
    // between them.
    putText(screen, 3, 1, "  From: ____ to ____");
    EXPECT_EQ(labelsOf(screen, {fieldAt(1, 3, 9, 4), fieldAt(2, 3, 17, 4)}),
              (std::vector<std::string>{"From", "to"}));
}

TEST(FieldLabels, PartsWithoutTextAreNumberedOn) {
    Screen screen = blankScreen();
    // The word stands before column 12 only. The gaps before columns 17 and 21 hold ") " and "-",
    // with no letter or digit, so those parts take over the label to their left.
    putText(screen, 9, 1, "  Phone : (___) ___-____");
    // In .DEF order the parts come last, first, middle; the numbering follows field order.
    EXPECT_EQ(labelsOf(screen, {fieldAt(1, 9, 21, 4), fieldAt(2, 9, 12, 3), fieldAt(3, 9, 17, 3)}),
              (std::vector<std::string>{"Phone", "Phone 2", "Phone 3"}));
}

TEST(FieldLabels, RepeatedLabelsOnOtherRowsAreNumbered) {
    Screen screen = blankScreen();
    putText(screen, 2, 1, "Phone: ");
    putText(screen, 3, 1, "Phone: ");
    // This text equals the name already made for the second field, so it gets a number of its own:
    // "Phone 2 2".
    putText(screen, 4, 1, "Phone 2: ");
    EXPECT_EQ(labelsOf(screen, {fieldAt(1, 2, 8, 3), fieldAt(2, 3, 8, 3), fieldAt(3, 4, 10, 3)}),
              (std::vector<std::string>{"Phone", "Phone 2", "Phone 2 2"}));
}

TEST(FieldLabels, AFieldWithoutTextOrNeighbourIsNumbered) {
    Screen screen = blankScreen();
    // A frame glyph and blanks give no label, so the fallback uses the field's own number: the
    // third is "field 3", not a numbered copy of "field 2".
    putText(screen, 7, 1, "\xBA          ");
    // The second field's left neighbour has no label of its own to pass on.
    EXPECT_EQ(labelsOf(screen, {fieldAt(1, 6, 5, 3), fieldAt(2, 7, 14, 3), fieldAt(3, 7, 20, 2)}),
              (std::vector<std::string>{"field 1", "field 2", "field 3"}));
}

TEST(FieldLabels, ExampleFormCustomerNumber) {
    // Row 4 of the bundled example form.
    Screen screen = blankScreen();
    // The first field ends at column 29 and "Since" starts at 35; the slashes at 45 and 48
    // separate the three parts of the date.
    putText(screen, 4, 1, "\xBA  Customer number : ________     Since : __/__/____");
    EXPECT_EQ(labelsOf(screen, {fieldAt(1, 4, 22, 8), fieldAt(2, 4, 43, 2), fieldAt(3, 4, 46, 2),
                                fieldAt(4, 4, 49, 4)}),
              (std::vector<std::string>{"Customer number", "Since", "Since 2", "Since 3"}));
}

}  // namespace
}  // namespace kit
