/*
 * Opens a file for records, appends to it and closes it, handing failures back as errno values.
 * openRecordFile fills the RecordFile only on success, and appendRecord then works on its
 * descriptor.
 */
#include "kit/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/posix_io.h"
#include "console/terminal_mode.h"

namespace kit {

namespace {

int syncWritten(int fd) {
    // Devices and pipes that cannot be flushed have stored what they took.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

}  // namespace

int openRecordFile(const std::string& path, RecordFile& file) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return error;
    }
    file.fd = fd;
    // Devices and pipes have no stored length to go by, so they count as empty.
    file.empty = !S_ISREG(info.st_mode) || info.st_size == 0;
    return 0;
}

int appendRecord(RecordFile& file, std::string_view bytes) {
    console::holdEndingSignals(true);
    struct stat before {};
    const bool regular = ::fstat(file.fd, &before) == 0 && S_ISREG(before.st_mode);
    int error = console::writeAll(file.fd, bytes);
    if (error == 0) error = syncWritten(file.fd);
    // A failed write may have left part of the record; only a regular file has a length to return
    // to.
    if (error != 0 && regular) {
        while (::ftruncate(file.fd, before.st_size) != 0 && errno == EINTR) {
        }
        // Flushes the shortened length; the caller still gets the first error.
        syncWritten(file.fd);
    }
    if (error == 0) file.empty = false;
    console::holdEndingSignals(false);
    return error;
}

void closeRecordFile(RecordFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
}

}  // namespace kit
