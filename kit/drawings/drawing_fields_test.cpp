/*
 * Draws text through readTextDrawing and checks the records and problems that fieldsFromDrawing
 * makes of the screen. Sound drawings are compared as .DEF bytes, which covers flags and defaults
 * as well as positions; refused ones are compared by their messages. Two cases read drawings from
 * examples/, so a change to those files can change what is expected here.
 */
#include "kit/drawings/drawing_fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/definitions_check.h"
#include "forms/field_labels.h"
#include "kit/drawings/text_drawing.h"
#include "tests/support/definition_bytes.h"
#include "tests/support/example_form_source.h"

namespace kit {
namespace {

using testsupport::definitionBytes;

// Uses EXPECT because the ASSERT macros return without a value and so need a void function. The
// error's message is read only when the check fails.
forms::Screen drawn(const std::string& text) {
    const DrawingRead read = readTextDrawing(text, "draft.txt", {});
    EXPECT_FALSE(read.error) << read.error->message;
    return read.screen;
}

TEST(DrawingFields, RunsOfUnderscoresBecomeTheDefinitions) {
    // Columns count characters, not UTF-8 bytes, so the box edge is one column and the first name
    // run starts at 10. The hyphen splits the phone run in two. Row 6 ends and row 7 begins with
    // an underscore, which shows that a run does not carry over to the next row.
    const std::string text =
        "┌──────────────────────────────┐\n"
        "│ Name : ________   Age : ___  │\n"
        "│ Phone: ____-____             │\n"
        "└──────────────────────────────┘\n"
        "\n"
        "_" +
        std::string(78, ' ') + "_\n" + std::string(80, '_') + "\n";
    const DrawnFields fields = fieldsFromDrawing(drawn(text), '_', "FORM.DEF");
    EXPECT_TRUE(fields.problems.empty()) << fields.problems.front();
    EXPECT_EQ(forms::definitionsContent(fields.records), definitionBytes({{2, 10, 8, 0, 0, ""},
                                                                          {2, 27, 3, 0, 0, ""},
                                                                          {3, 10, 4, 0, 0, ""},
                                                                          {3, 15, 4, 0, 0, ""},
                                                                          {6, 1, 1, 0, 0, ""},
                                                                          {6, 80, 1, 0, 0, ""},
                                                                          {7, 1, 80, 0, 0, ""}}));
}

TEST(DrawingFields, AnotherCharacterMarksThem) {
    // B0h is the code page 437 byte of '░'. With it as the field character the underscores are
    // plain text and make no record.
    const DrawnFields fields = fieldsFromDrawing(drawn("Code ░░░░ and __\n"), 0xB0, "FORM.DEF");
    EXPECT_TRUE(fields.problems.empty());
    EXPECT_EQ(forms::definitionsContent(fields.records), definitionBytes({{1, 6, 4, 0, 0, ""}}));
}

TEST(DrawingFields, ExampleFormTextHas23RunsAndIsRefused) {
    const auto example = testsupport::readExampleFormSource(SOURCE_DIR "/examples/form.txt");
    ASSERT_TRUE(example);
    const DrawnFields fields = fieldsFromDrawing(drawn(example->text), '_', "FORM.DEF");
    EXPECT_EQ(fields.records.size(), 23u);
    // One finding and 23 run lines make 24. The finding has index 0, so record n stands at index
    // n. ASSERT stops the test before a shorter list is indexed.
    ASSERT_EQ(fields.problems.size(), 24u);
    EXPECT_EQ(fields.problems[0], "FORM.DEF: 23 records, more than 20");
    EXPECT_EQ(fields.problems[1], "FORM.DEF: record 1: row 4, column 22, length 8");
    EXPECT_EQ(fields.problems[14], "FORM.DEF: record 14: row 13, column 23, length 2");
    EXPECT_EQ(fields.problems[23], "FORM.DEF: record 23: row 18, column 14, length 58");
}

TEST(DrawingFields, RunOnRow25BreaksTheDesignersRules) {
    // The 24 line breaks put the second run on row 25. Only record 2 is at fault, yet both runs
    // are listed after the finding.
    const DrawnFields fields =
        fieldsFromDrawing(drawn("Top: ___" + std::string(24, '\n') + " __"), '_', "FORM.DEF");
    EXPECT_EQ(fields.problems,
              (std::vector<std::string>{"FORM.DEF: record 2: row 25",
                                        "FORM.DEF: record 1: row 1, column 6, length 3",
                                        "FORM.DEF: record 2: row 25, column 2, length 2"}));
}

TEST(DrawingFields, NoRunIsRefused) {
    EXPECT_EQ(fieldsFromDrawing(drawn("nothing to fill\n"), '_', "FORM.DEF").problems,
              std::vector<std::string>{"FORM.DEF: no run of '_' for a field"});
    EXPECT_EQ(fieldsFromDrawing(drawn("x\n"), 0xB0, "FORM.DEF").problems,
              std::vector<std::string>{"FORM.DEF: no run of '░' for a field"});
}

// The contact card of examples/ makes a sound form whose fields take their labels.
TEST(DrawingFields, ContactExampleIsSound) {
    std::ifstream file(SOURCE_DIR "/examples/contact.txt");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty text, so this stops the test here instead of
    // at a puzzling later check.
    ASSERT_FALSE(text.empty());
    const forms::Screen screen = drawn(text);
    const DrawnFields drawnFields = fieldsFromDrawing(screen, '_', "CONTACT.DEF");
    ASSERT_TRUE(drawnFields.problems.empty()) << drawnFields.problems.front();
    // Checks the records again directly, so the result does not rest on the problems of
    // fieldsFromDrawing alone.
    const auto check =
        forms::checkDefinitions(forms::definitionsContent(drawnFields.records), "CONTACT.DEF");
    EXPECT_TRUE(check.problems.empty());
    std::vector<forms::Field> fields = forms::fieldsOf(drawnFields.records);
    // The labels come from the text on the same screen, so this expects the words of the drawing
    // in record order.
    forms::labelFields(screen, fields);
    std::vector<std::string> labels;
    for (const forms::Field& field : fields) labels.push_back(field.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Name", "Company", "Email", "Phone", "Mobile",
                                                "Street", "City", "Postcode", "Country", "Notes"}));
}

}  // namespace
}  // namespace kit
