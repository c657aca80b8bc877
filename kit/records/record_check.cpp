/*
 * Turns a record into messages about what keeps it from being written. A typed form is handed
 * whole to checkRecordColumns; for the others each value is measured in CP437 cells and taken
 * through a chain of tests, of which the first to fail gives the message. checkRecord collects the
 * full list and keeps its head.
 */
#include "kit/records/record_check.h"

#include <cstdio>

#include "console/cp437.h"
#include "forms/field_text.h"
#include "kit/records/typed_record.h"
#include "kit/records/utf8_to_cp437.h"

namespace kit {

std::string missingMessage(const forms::Field& field) {
    return field.label + " must be filled in.";
}

std::string notNumberMessage(const forms::Field& field) {
    return field.label + " must be a number.";
}

std::vector<RecordProblem> recordProblems(const forms::Form& form, const Record& record) {
    std::vector<RecordProblem> problems;
    if (form.typed) {
        // The one checker of typed values, column by column.
        for (CheckedRecord::Problem& problem :
             checkRecordColumns(form, record.values, today()).problems) {
            problems.push_back({problem.field, std::move(problem.message)});
        }
        return problems;
    }
    // The second bound guards the index into the values: a field past the last value gets no test,
    // not even for being necessary.
    for (std::size_t i = 0; i < form.fields.size() && i < record.values.size(); ++i) {
        const forms::Field& field = form.fields[i];
        const std::string label = console::cp437ToUtf8(field.label);
        // Read, not kept: the cells the value takes, to count them and find what CP437 lacks.
        const FieldCells text = fieldCellsOf(record.values[i]);
        std::string message;
        // The order decides which message wins. Length and number tests are reached only when the
        // whole text has CP437 cells, and an empty numeric field passes unless it is necessary.
        if (text.unmapped) {
            char codePoint[16];
            std::snprintf(codePoint, sizeof codePoint, "U+%04X",
                          static_cast<unsigned>(*text.unmapped));
            message = label + " cannot hold the character " + codePoint + ".";
        } else if (text.characters > static_cast<std::size_t>(field.length)) {
            message = label + " takes at most " + std::to_string(field.length) +
                      (field.length == 1 ? " character." : " characters.");
        } else if (field.necessary && text.bytes.empty()) {
            // The message is built on the CP437 label, so it is converted whole; the branches
            // above use the label already in UTF-8.
            message = console::cp437ToUtf8(missingMessage(field));
        } else if (field.numeric && !text.bytes.empty() && !forms::isNumber(text.bytes)) {
            message = console::cp437ToUtf8(notNumberMessage(field));
        }
        if (!message.empty()) problems.push_back({i, std::move(message)});
    }
    return problems;
}

std::optional<RecordProblem> checkRecord(const forms::Form& form, const Record& record) {
    std::vector<RecordProblem> problems = recordProblems(form, record);
    if (problems.empty()) return std::nullopt;
    return std::move(problems.front());
}

}  // namespace kit
