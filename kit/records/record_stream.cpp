/*
 * Points a record file at standard output, asking the descriptor itself whether it is a regular
 * file, since its size and append mode matter only then.
 */
#include "kit/records/record_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

void streamRecordsToStandardOutput(RecordFile& file) {
    file.fd = STDOUT_FILENO;
    struct stat info {};
    const bool regular = ::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode);
    file.regular = regular;
    // A pipe or a terminal counts as empty, and so does a descriptor that fstat fails on.
    file.empty = !regular || info.st_size == 0;
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (regular && flags >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_APPEND);
}

}  // namespace kit
