// The fields painted on a form's screen.

#include "kit/field_paint.h"

#include <gtest/gtest.h>

#include "designer/field_table.h"

namespace {

TEST(FieldPaint, OnlyTheCellsOfEachFieldTakeTheFieldColours) {
    kit::Form form;
    for (std::size_t i = 0; i < form.screen.size(); ++i) {
        // Cell k gets the attribute k % 256, so neighbouring cells differ and a colour derived
        // from the wrong cell shows up.
        form.screen[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 'x' : (i / 2) % 256);
    }
    form.fields.push_back({1, 4, 22, 3, true, false, "A", ""});
    // Ends exactly at column 80, where painting one cell too many would run into row 25.
    form.fields.push_back({2, 24, 79, 2, false, false, "B", ""});

    const kit::Screen painted = kit::screenWithFields(form);

    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const std::size_t cell = static_cast<std::size_t>(160 * (row - 1) + 2 * (col - 1));
            const bool inField = (row == 4 && col >= 22 && col <= 24) || (row == 24 && col >= 79);
            const std::uint8_t expected =
                inField ? designer::fieldColours(form.screen[cell + 1]) : form.screen[cell + 1];
            // ASSERT ends the test at the first wrong cell instead of reporting thousands of them;
            // the row and column say where.
            ASSERT_EQ(painted[cell], form.screen[cell]) << row << "," << col;
            ASSERT_EQ(painted[cell + 1], expected) << row << "," << col;
        }
    }
}

}  // namespace
