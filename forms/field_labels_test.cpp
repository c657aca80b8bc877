/*
 * Draws text on a blank screen, runs labelFields over hand-placed fields and compares the labels.
 * One table varies the text before a single field, to try where the text is cut; the other places
 * several fields, to try stopping at a neighbour, passing a label on and numbering. Both go
 * through labelsOf and so see the final label: a text case that finds nothing expects "field 1",
 * not an empty string.
 */
#include "forms/field_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_names.h"

namespace forms {
namespace {

using testsupport::PrintTo;

// Characters sit at even offsets and attributes at odd ones, hence the step of 2.
Screen blankScreen() {
    Screen screen{};
    for (std::size_t i = 0; i < screen.size(); i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x17;
    }
    return screen;
}

// Each byte takes one column, so text is given in code page 437. Nothing checks the length: text
// past column 80 would run on into the next row.
void putText(Screen& screen, int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        screen[cellAt(row, col + static_cast<int>(i))] = static_cast<std::uint8_t>(text[i]);
    }
}

// The flags and the default value keep their initial values, as labelling does not read them.
Field fieldAt(int number, int row, int col, int length) {
    Field field;
    field.number = number;
    field.row = row;
    field.col = col;
    field.length = length;
    return field;
}

// Takes the fields by value, because labelFields writes into them and the test parameters are
// const.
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

TEST_P(TextLabel, Found) {
    Screen screen = blankScreen();
    putText(screen, 5, 1, GetParam().rowText);
    // With a lone field the search may go back to column 1, and no neighbour can lend a label.
    EXPECT_EQ(labelsOf(screen, {fieldAt(1, 5, 40, 5)}), std::vector<std::string>{GetParam().label});
}

// Each row text is padded to 39 columns by the fixture's blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLabel,
    ::testing::Values(TextCase{"colon and blanks", "  Customer number : ", "Customer number"},
                      TextCase{"trailing punctuation", "  Limit ..= > [ (", "Limit"},
                      TextCase{"back to two blanks", "Old text  New name:", "New name"},
                      TextCase{"back to a frame glyph", "\xBA Name\xB3Street:", "Street"},
                      TextCase{"shade glyph", "\xB1\xB1Total", "Total"},
                      TextCase{"row start", "Amount", "Amount"},
                      TextCase{"quotes and markup",
                               "  Say \"hi\", <b> & 'x' =", "Say \"hi\", <b> & 'x'"},
                      TextCase{"inner punctuation kept", "  Last pay.date:", "Last pay.date"},
                      TextCase{"cp437 letter counts", "  \x94l", "\x94l"},
                      TextCase{"no letter or digit", "  ---", "field 1"},
                      TextCase{"only blanks", "", "field 1"},
                      TextCase{"zero bytes are blanks", std::string("Code\0\0Name", 10), "Name"}));

struct RowText {
    int row;
    std::string text;  // from column 1
};

struct FormCase {
    const char* title;
    std::vector<RowText> rows;
    std::vector<Field> fields;  // in .DEF order
    std::vector<std::string> labels;
};

class FormLabels : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormLabels, Made) {
    Screen screen = blankScreen();
    // Text starts at column 1, so the field columns in the table are counted from the first byte
    // of the row text.
    for (const RowText& row : GetParam().rows) putText(screen, row.row, 1, row.text);
    EXPECT_EQ(labelsOf(screen, GetParam().fields), GetParam().labels);
}

// In "parts numbered on" only the field at column 12 has text of its own; ")" and "-" hold no
// letter or digit, so the name passes from 12 to 17 and on to 21. The field at 21 comes first in
// the vector and therefore gets the plain "Phone". In "repeated labels" the second field has
// already taken "Phone 2", so the third, whose own text that is, becomes "Phone 2 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormLabels,
    ::testing::Values(
        FormCase{"stop at left field",
                 {{3, "  From: ____ to ____"}},
                 {fieldAt(1, 3, 9, 4), fieldAt(2, 3, 17, 4)},
                 {"From", "to"}},
        // In .DEF order the parts come last, first, middle; numbering follows field order.
        FormCase{"parts numbered on",
                 {{9, "  Phone : (___) ___-____"}},
                 {fieldAt(1, 9, 21, 4), fieldAt(2, 9, 12, 3), fieldAt(3, 9, 17, 3)},
                 {"Phone", "Phone 2", "Phone 3"}},
        FormCase{"repeated labels",
                 {{2, "Phone: "}, {3, "Phone: "}, {4, "Phone 2: "}},
                 {fieldAt(1, 2, 8, 3), fieldAt(2, 3, 8, 3), fieldAt(3, 4, 10, 3)},
                 {"Phone", "Phone 2", "Phone 2 2"}},
        // A "field N" is no label to pass on to the field on its right.
        FormCase{"no text no neighbour",
                 {{7, "\xBA          "}},
                 {fieldAt(1, 6, 5, 3), fieldAt(2, 7, 14, 3), fieldAt(3, 7, 20, 2)},
                 {"field 1", "field 2", "field 3"}},
        FormCase{"example form row 4",
                 {{4, "\xBA  Customer number : ________     Since : __/__/____"}},
                 {fieldAt(1, 4, 22, 8), fieldAt(2, 4, 43, 2), fieldAt(3, 4, 46, 2),
                  fieldAt(4, 4, 49, 4)},
                 {"Customer number", "Since", "Since 2", "Since 3"}}));

}  // namespace
}  // namespace forms
