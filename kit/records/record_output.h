// The stores of record lines: JSON Lines and CSV, appended to a file or to standard output
// as each batch is written, or handed to the caller to write at the end.
#pragma once

#include <span>
#include <string>

#include "forms/form.h"
#include "kit/records/record.h"
#include "kit/records/record_file_kind.h"
#include "kit/records/record_store.h"

namespace kit {

// One record as one JSON Lines line: an object of label and value, in field order.
std::string jsonRecordLine(std::span<const std::string> labels, const Record& record);

// One record as one CSV row (RFC 4180).
std::string csvRecordLine(const Record& record);

// The opens of STORE_KINDS' rows for JSON Lines and CSV: request.path to append to (a file
// that is not empty must hold this form's records in that format), or standard output.
[[nodiscard]] Failure openJsonLinesStore(RecordStore& store, const StoreRequest& request);
[[nodiscard]] Failure openCsvStore(RecordStore& store, const StoreRequest& request);

}  // namespace kit
