// The file that submitted records are appended to: each record in one write, on the disk
// before the next key, and nothing of a record left behind when its append fails.
#pragma once

#include <string>
#include <string_view>

namespace kit {

struct RecordFile {
    int fd = -1;
    bool empty = true;  // holds no byte yet (a CSV header goes in front of the first record)
};

// Opens path for appending, creating it when missing. Returns 0 or the errno that stopped it.
int openRecordFile(const std::string& path, RecordFile& file);

// Appends bytes in one write and flushes them to the disk. Returns 0, or the errno of the
// failed write or flush, after cutting the file back to its length before the append.
// Signals that end the program wait until the append is over.
int appendRecord(RecordFile& file, std::string_view bytes);

// Closes the file, if open; the records appended are already on the disk.
void closeRecordFile(RecordFile& file);

}  // namespace kit
