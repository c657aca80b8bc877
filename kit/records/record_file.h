// The file that submitted records are appended to: each record in one write, on the disk
// before the next key, and nothing of a record left behind when its append fails. Appends
// to a regular file hold an exclusive flock, so writers sharing the file never cut back or
// split each other's records.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

struct RecordFile {
    int fd = -1;
    bool regular = false;           // a regular file: appends are locked and their space reserved
    bool empty = true;              // held no byte when last seen (a CSV header goes in front)
    int readFd = -1;                // the same file open for reading, to count its lines; -1 if not
    off_t countedSize = 0;          // the bytes whose lines are counted ...
    std::int64_t countedLines = 0;  // ... and their line ends
};

// Opens path for appending, creating it when missing. Returns 0 or the errno that stopped it.
int openRecordFile(const std::string& path, RecordFile& file);

// Appends the record in one write, with headerWhenEmpty in front when the file holds no byte
// yet, and flushes them to the disk. On a regular file the append holds an exclusive flock
// from the size check to the flush, and reserves the space first, so that the write does not
// fail for space. Returns 0, or the errno of the failure, after cutting the file back to its
// length before the append. Signals that end the program wait until the append is over.
// firstLine, when given, becomes the number of the line the record starts on (1 for the
// file's first), or 0 when the file cannot tell (a pipe, a device, a file it cannot read).
int appendRecord(RecordFile& file, std::string_view record, std::string_view headerWhenEmpty = {},
                 std::int64_t* firstLine = nullptr);

// The first and the last bytes of a record file, each up to a limit.
struct RecordFileEnds {
    std::string head;
    std::string tail;
    bool whole = false;  // the file is no longer than the limit: head and tail are all of it
};

// Reads the ends of a regular record file through path, under a shared lock so that no
// append is half done. Returns 0 or the errno that stopped it (EAGAIN when path has been
// given to another file since it was opened).
int readRecordFileEnds(const RecordFile& file, const std::string& path, std::size_t limit,
                       RecordFileEnds& ends);

// Closes the file, if open; the records appended are already on the disk.
void closeRecordFile(RecordFile& file);

}  // namespace kit
