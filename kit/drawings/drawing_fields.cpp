/*
 * Finds the runs row by row, makes a record of each, and has the records judged in their .DEF form
 * by forms::checkDefinitions. The records are returned even when there are problems, so a caller
 * must look at problems before using them.
 */
#include "kit/drawings/drawing_fields.h"

#include "console/cp437.h"
#include "console/text_screen.h"
#include "forms/definitions_check.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

forms::FieldRecord runRecord(int row, int column, int length) {
    forms::FieldRecord record;
    record.row = static_cast<std::int16_t>(row);
    record.column = static_cast<std::int16_t>(column);
    record.length = static_cast<std::int16_t>(length);
    record.numericFlag = forms::FLAG_NO;
    record.necessaryFlag = forms::FLAG_NO;
    record.defaultValue.fill(' ');
    return record;
}

}  // namespace

DrawnFields fieldsFromDrawing(const forms::Screen& screen, std::uint8_t fieldCharacter,
                              std::string_view definitionsName) {
    DrawnFields drawn;
    for (int row = 1; row <= console::SCREEN_ROWS; ++row) {
        int start = 0;  // the first column of the run being read, 0 outside a run
        // Column 81 counts as outside a run, which closes one that reaches the right edge: a run
        // from 76 ends with length 81 - 76 = 5. The column test comes first in inRun so that no
        // cell past the edge is read.
        for (int col = 1; col <= console::SCREEN_COLS + 1; ++col) {
            const bool inRun =
                col <= console::SCREEN_COLS && screen[forms::cellAt(row, col)] == fieldCharacter;
            if (inRun && start == 0) start = col;
            if (!inRun && start != 0) {
                drawn.records.push_back(runRecord(row, start, col - start));
                start = 0;
            }
        }
    }
    const std::string name(definitionsName);
    if (drawn.records.empty()) {
        std::string character;
        console::appendCp437Glyph(character, fieldCharacter);
        drawn.problems.push_back(name + ": no run of '" + character + "' for a field");
        return drawn;
    }
    drawn.problems =
        forms::checkDefinitions(forms::definitionsContent(drawn.records), definitionsName).problems;
    if (drawn.problems.empty()) return drawn;
    // The places follow the findings, numbered from 1 as the findings number them, so that "record
    // 21" can be traced to its run.
    for (std::size_t i = 0; i < drawn.records.size(); ++i) {
        const forms::FieldRecord& r = drawn.records[i];
        drawn.problems.push_back(name + ": record " + std::to_string(i + 1) + ": row " +
                                 std::to_string(r.row) + ", column " + std::to_string(r.column) +
                                 ", length " + std::to_string(r.length));
    }
    return drawn;
}

}  // namespace kit
