// Where submitted records go and in what form: JSON Lines or CSV, appended to a file (or to
// standard output) as each is submitted, or kept for standard output at the end.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"
#include "kit/record_file.h"

namespace kit {

// One record as one line: a JSON object of label -> text in field order, or a CSV row.
// Texts are CP437 with trailing blanks already removed; the line is UTF-8.
std::string recordLine(const forms::Form& form, const std::vector<std::string>& texts, bool csv);
// The CSV header line: the labels in field order.
std::string csvHeaderLine(const forms::Form& form);

struct RecordOutput {
    bool csv = false;
    bool toFile = false;  // -o FILE, else standard output
    std::string path;     // of the file, for the closing count line
    RecordFile file;      // the file, or standard output when records leave as submitted
    std::string kept;     // records for standard output at the end, when file is not open
    int written = 0;      // records written (or kept) so far
};

// Writes one submitted record (with the CSV header in front when its file is empty).
// Returns "" or why the record could not be written; it is then not in the output.
std::string putRecord(RecordOutput& output, const forms::Form& form,
                      const std::vector<std::string>& texts);

// Writes several submitted records together: to a file in one write and one flush, all of
// them or none. Returns "" or why none of them was written.
std::string putRecords(RecordOutput& output, const forms::Form& form,
                       const std::vector<std::vector<std::string>>& records);

}  // namespace kit
