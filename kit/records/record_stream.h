// Standard output as the file that records leave by, each as it is submitted.
#pragma once

#include "kit/records/record_file.h"

namespace kit {

// Makes standard output the record file: appended to as -o FILE is, a regular file written
// at its end (so that cutting back a failed append leaves no hole before the next record).
void streamRecordsToStandardOutput(RecordFile& file);

}  // namespace kit
