#include "kit/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminal_mode.h"

namespace kit {

namespace {

// Returns 0 or the errno of the failed write; a write that stores nothing counts as a full
// disk.
int writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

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
        const int error = errno;
        ::close(fd);
        return error;
    }
    file.fd = fd;
    file.empty = !S_ISREG(info.st_mode) || info.st_size == 0;
    return 0;
}

int appendRecord(RecordFile& file, std::string_view bytes) {
    console::holdEndingSignals(true);
    struct stat before {};
    const bool regular = ::fstat(file.fd, &before) == 0 && S_ISREG(before.st_mode);
    int error = writeWhole(file.fd, bytes);
    if (error == 0) error = syncWritten(file.fd);
    if (error != 0 && regular) {
        while (::ftruncate(file.fd, before.st_size) != 0 && errno == EINTR) {
        }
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
