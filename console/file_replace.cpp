#include "console/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "console/failures.h"
#include "console/path_parts.h"
#include "console/posix_io.h"
#include "console/terminal_mode.h"

namespace console {

namespace {

constexpr int MAX_LINK_HOPS = 40;
constexpr std::size_t MAX_TEMPORARY_STEM = 200;  // keeps the temporary name within NAME_MAX

// Follows symbolic links from path to the name of the file they lead to, which need not
// exist yet. Returns 0 or the errno that stopped it.
int followLinks(std::string& path) {
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (hop == MAX_LINK_HOPS) return ELOOP;
        std::vector<char> target(static_cast<std::size_t>(info.st_size) + 256);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        const std::string link(target.data(), static_cast<std::size_t>(length));
        path = link.starts_with('/') ? link : std::string(pathDirectory(path)) + link;
    }
}

// A file without any write permission bit counts as read-only even for the superuser, as
// the DOS read-only attribute does.
bool isReadOnly(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

mode_t modeForNewFile() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool syncDirectory(const std::string& directory) {
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // a directory we may not open cannot be synced, nor need be
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

int stageFile(const std::string& path, std::string_view content, FileUse use, StagedFile& staged) {
    staged = {};
    staged.target = path;
    if (const int error = followLinks(staged.target); error != 0) {
        return failureForErrno(error, use);
    }
    const std::string& target = staged.target;

    struct stat old {};
    staged.existed = ::stat(target.c_str(), &old) == 0;
    if (!staged.existed && errno != ENOENT) return failureForErrno(errno, use);
    if (staged.existed && (!S_ISREG(old.st_mode) || isReadOnly(target, old))) {
        return PATH_FILE_ACCESS_ERROR;
    }
    const mode_t mode = staged.existed ? (old.st_mode & 07777) : modeForNewFile();

    std::string pattern = std::string(pathDirectory(target)) + "." +
                          std::string(pathLastPart(target).substr(0, MAX_TEMPORARY_STEM)) +
                          ".XXXXXX";
    // No ending signal may fall between creating the temporary file and registering it.
    holdEndingSignals(true);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    const int createError = errno;
    if (fd >= 0) staged.slot = rememberTemporaryFile(pattern.c_str());
    holdEndingSignals(false);
    if (fd < 0) return failureForErrno(createError, use);
    staged.temporary = std::move(pattern);

    int error = 0;
    if (::fchmod(fd, mode) != 0) error = errno;
    if (staged.existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keeping the owner needs privilege; without it the new file is ours.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        }
    }
    if (error == 0) error = writeAll(fd, content);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        discardStagedFile(staged);
        return failureForErrno(error, use, FileStep::Transfer);
    }
    return 0;
}

int putStagedFileInPlace(StagedFile& staged, FileUse use) {
    if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
        const int error = errno;
        discardStagedFile(staged);
        return failureForErrno(error, use, FileStep::Transfer);
    }
    forgetTemporaryFile(staged.slot);
    staged.temporary.clear();
    return 0;
}

void discardStagedFile(StagedFile& staged) {
    if (staged.temporary.empty()) return;
    ::unlink(staged.temporary.c_str());
    forgetTemporaryFile(staged.slot);
    staged.temporary.clear();
}

int replaceFile(const std::string& path, std::string_view content, FileUse use) {
    StagedFile staged;
    if (const int failure = stageFile(path, content, use, staged); failure != 0) return failure;
    if (const int failure = putStagedFileInPlace(staged, use); failure != 0) return failure;
    // The new file is in place, but whether it survives a crash is not known.
    return syncDirectory(std::string(pathDirectory(staged.target))) ? 0 : DEVICE_IO_ERROR;
}

}  // namespace console
