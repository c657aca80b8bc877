// The records of a JSON Lines or CSV file read back, each with its line number as its
// identity; such a file is an append-only log that others may be appending to, so its
// records are never changed in place.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"
#include "kit/records/record_file.h"
#include "kit/records/record_file_kind.h"
#include "kit/records/record_store.h"

namespace kit {

// Reads the file's records in order, as far as it held whole records under the shared lock
// that appends wait for (the lock is not held while they are read, so writers need not wait
// for the reader), each as the values of the labels, the form's in field order (a key or
// column the file lacks is empty), until visit returns false. JSON Lines are read a piece at
// a time; a CSV file is read whole, as its quoted cells may hold line ends. The identity is the
// record's number from 1 (a CSV header not counted). Why not: "line 3: a quoted cell has no closing
// quote", or the system's words.
[[nodiscard]] Failure readLineRecords(const RecordFile& file, const std::string& path,
                                      const std::vector<std::string>& labels, LineFormat format,
                                      const RecordVisitor& visit);

// Why a record of a file of lines is not changed or deleted, to follow its name: "records
// in a JSON Lines file are not changed in place; key into a database (-o club.db) to correct
// them".
std::string notChangedInPlace(const std::string& path, LineFormat format);

}  // namespace kit
