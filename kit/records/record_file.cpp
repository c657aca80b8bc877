#include "kit/records/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Takes or lets go of the file's lock, waiting through signals that do not end the program.
int lockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Reserves the bytes from offset on without changing the file's size; a file system that
// cannot reserve takes the write as before.
int reserveSpace(int fd, off_t offset, off_t length) {
#ifdef FALLOC_FL_KEEP_SIZE
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) != 0) {
        if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
        if (errno != EINTR) return errno;
    }
#else
    (void)fd, (void)offset, (void)length;
#endif
    return 0;
}

// Takes the file back to length, frees the space reserved after it and flushes it.
void cutBack(int fd, off_t length, off_t reserved) {
    while (::ftruncate(fd, length) != 0 && errno == EINTR) {
    }
#ifdef FALLOC_FL_PUNCH_HOLE
    while (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, length, reserved) != 0 &&
           errno == EINTR) {
    }
#else
    (void)reserved;
#endif
    syncWritten(fd);
}

// The bytes of one append: the record, with the header in front when the file is empty.
std::string appendedBytes(const RecordFile& file, std::string_view record,
                          std::string_view headerWhenEmpty) {
    std::string bytes(file.empty ? headerWhenEmpty : std::string_view());
    return bytes += record;
}

// Reads up to count bytes from offset on into bytes. Returns 0 or the errno of the read.
int readAt(int fd, off_t offset, std::size_t count, std::string& bytes) {
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t read =
            ::pread(fd, bytes.data() + got, count - got, offset + static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return errno;
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return 0;
}

// The line ends in bytes.
std::int64_t lineEnds(std::string_view bytes) {
    return static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Brings the count of the file's lines up to size bytes, reading only what other writers
// appended since it was last counted; false when the file cannot be read.
bool countLinesUpTo(RecordFile& file, off_t size) {
    if (file.readFd < 0) return false;
    if (size < file.countedSize) {  // cut back by another: count it all again
        file.countedSize = 0;
        file.countedLines = 0;
    }
    constexpr std::size_t CHUNK = 1 << 16;
    std::string bytes;
    while (file.countedSize < size) {
        const auto wanted = std::min<off_t>(size - file.countedSize, CHUNK);
        if (readAt(file.readFd, file.countedSize, static_cast<std::size_t>(wanted), bytes) != 0 ||
            bytes.empty()) {
            return false;
        }
        file.countedLines += lineEnds(bytes);
        file.countedSize += static_cast<off_t>(bytes.size());
    }
    return true;
}

// The append to a regular file, while this process holds its lock: what the file holds now
// is whole records of writers that are done, so a cut-back removes only this append.
int appendLocked(RecordFile& file, std::string_view record, std::string_view headerWhenEmpty,
                 std::int64_t* firstLine) {
    struct stat before {};
    if (::fstat(file.fd, &before) != 0) return errno;
    file.empty = before.st_size == 0;
    const bool counted = countLinesUpTo(file, before.st_size);
    const std::string bytes = appendedBytes(file, record, headerWhenEmpty);
    const auto length = static_cast<off_t>(bytes.size());
    int error = reserveSpace(file.fd, before.st_size, length);
    if (error == 0) error = console::writeAll(file.fd, bytes);
    if (error == 0) error = syncWritten(file.fd);
    if (error != 0) {
        cutBack(file.fd, before.st_size, length);
        return error;
    }
    if (counted) {
        const std::string_view header(bytes.data(), bytes.size() - record.size());
        if (firstLine != nullptr) *firstLine = file.countedLines + lineEnds(header) + 1;
        file.countedLines += lineEnds(bytes);
        file.countedSize = before.st_size + length;
    }
    file.empty = false;
    return 0;
}

// The append to a pipe or device, which can be neither locked nor cut back.
int appendUnlocked(RecordFile& file, std::string_view record, std::string_view headerWhenEmpty) {
    int error = console::writeAll(file.fd, appendedBytes(file, record, headerWhenEmpty));
    if (error == 0) error = syncWritten(file.fd);
    if (error == 0) file.empty = false;
    return error;
}

// Reads the ends of the file open on readFd while the lock on the record file is held.
int readEndsLocked(const RecordFile& file, int readFd, std::size_t limit, RecordFileEnds& ends) {
    struct stat appended {};
    struct stat opened {};
    if (::fstat(file.fd, &appended) != 0 || ::fstat(readFd, &opened) != 0) return errno;
    if (opened.st_dev != appended.st_dev || opened.st_ino != appended.st_ino) return EAGAIN;
    const auto size = static_cast<std::size_t>(appended.st_size);
    ends.whole = size <= limit;
    if (const int error = readAt(readFd, 0, std::min(size, limit), ends.head); error != 0) {
        return error;
    }
    if (ends.whole) {
        ends.tail = ends.head;
        return 0;
    }
    return readAt(readFd, static_cast<off_t>(size - limit), limit, ends.tail);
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
    file.regular = S_ISREG(info.st_mode);
    file.empty = !file.regular || info.st_size == 0;
    file.countedSize = 0;
    file.countedLines = 0;
    file.readFd = -1;
    if (file.regular) {
        // For the line numbers of the records; a file this process may not read has none.
        const int readFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat opened {};
        if (readFd >= 0 && ::fstat(readFd, &opened) == 0 && opened.st_dev == info.st_dev &&
            opened.st_ino == info.st_ino) {
            file.readFd = readFd;
        } else if (readFd >= 0) {
            ::close(readFd);
        }
    }
    return 0;
}

int appendRecord(RecordFile& file, std::string_view record, std::string_view headerWhenEmpty,
                 std::int64_t* firstLine) {
    if (firstLine != nullptr) *firstLine = 0;
    if (!file.regular) {
        console::holdEndingSignals(true);
        const int error = appendUnlocked(file, record, headerWhenEmpty);
        console::holdEndingSignals(false);
        return error;
    }
    // The wait for another writer's lock may still be ended by a signal: nothing is written yet.
    if (const int error = lockFile(file.fd, LOCK_EX); error != 0) return error;
    console::holdEndingSignals(true);
    const int error = appendLocked(file, record, headerWhenEmpty, firstLine);
    lockFile(file.fd, LOCK_UN);
    console::holdEndingSignals(false);
    return error;
}

int readRecordFileEnds(const RecordFile& file, const std::string& path, std::size_t limit,
                       RecordFileEnds& ends) {
    // Not blocking: should path now name a FIFO, the open must not wait for a writer.
    const int readFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (readFd < 0) return errno;
    int error = lockFile(file.fd, LOCK_SH);
    if (error == 0) {
        error = readEndsLocked(file, readFd, limit, ends);
        lockFile(file.fd, LOCK_UN);
    }
    ::close(readFd);
    return error;
}

void closeRecordFile(RecordFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    if (file.readFd >= 0) ::close(file.readFd);
    file.fd = -1;
    file.readFd = -1;
}

}  // namespace kit
