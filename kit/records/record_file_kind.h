// Whether an existing record file holds records of this form in this format, so that the
// records appended to it keep it one table: the header of a CSV file, the last record of a
// JSON Lines file, and a line end at the end.
#pragma once

#include <string>

#include "forms/form.h"
#include "kit/records/record_file.h"

namespace kit {

// Why a file with these ends cannot take the form's records in this format, or "" when it
// can: "its header is not this form's (first difference: \"ZIP\")", "its last record is not
// this form's (first difference: \"ZIP\")", or "its last line has no line end (it was cut
// short)". The first difference is the first of the form's labels not in its place in the
// file, or else the first label or key the file has beyond them.
std::string recordKindMismatch(const forms::Form& form, bool csv, const RecordFileEnds& ends);

// Reads a regular record file that was not empty when opened and tells why it cannot take
// the form's records ("" when it can, or when there is nothing to read back).
std::string checkRecordFileKind(const RecordFile& file, const std::string& path,
                                const forms::Form& form, bool csv);

}  // namespace kit
