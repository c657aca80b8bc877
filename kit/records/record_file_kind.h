// Whether an existing record file holds records of this form in this format, so that the
// records appended to it keep it one table: the header of a CSV file, the last record of a
// JSON Lines file, and a line end at the end.
#pragma once

#include <cstdint>
#include <string>

#include "forms/form.h"
#include "kit/records/record.h"
#include "kit/records/record_file.h"

namespace kit {

// The formats of a file of record lines.
enum class LineFormat : std::uint8_t {
    JsonLines,  // one JSON object of label and value a line
    Csv,        // RFC 4180, a header line of labels first
};

// Why a file with these ends cannot take the form's records in this format, or nothing when
// it can: "its header is not this form's (first difference: \"ZIP\")", "its last record is not
// this form's (first difference: \"ZIP\")", or "its last line has no line end (it was cut
// short)". The first difference is the first of the form's labels not in its place in the
// file, or else the first label or key the file has beyond them.
[[nodiscard]] Failure recordKindMismatch(const forms::Form& form, LineFormat format,
                                         const RecordFileEnds& ends);

// Reads a regular record file that was not empty when opened and tells why it cannot take
// the form's records (nothing when it can, or when there is nothing to read back).
// A form with a field table writes its fields' names (its columns); a file of its labels,
// as an earlier version wrote it, is taken too, and then labelled (when given) is set.
[[nodiscard]] Failure checkRecordFileKind(const RecordFile& file, const std::string& path,
                                          const forms::Form& form, LineFormat format,
                                          bool* labelled = nullptr);

}  // namespace kit
