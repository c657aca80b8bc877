/*
 * Gives a test a tmpfs of limited size and ways to measure and exhaust its space. A failed mount
 * is kept in mountError instead of being thrown, so callers must check it before they fill the
 * disk.
 */
#include "tests/support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace testsupport {

SmallDisk::SmallDisk(const std::string& size) : path((scratch.path / "disk").string()) {
    std::filesystem::create_directory(path);
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
        mountError = errno;
    }
}

SmallDisk::~SmallDisk() {
    // This runs before scratch is destroyed, so the mount is detached first, even if files on it
    // are still open.
    if (mountError == 0) ::umount2(path.c_str(), MNT_DETACH);
}

std::uint64_t freeBlocks(const std::string& path) {
    struct statvfs info {};
    ::statvfs(path.c_str(), &info);
    return info.f_bfree;
}

void fillDisk(const std::string& directory) {
    const std::string filler = directory + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const std::string block(1024, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    // A page not yet full still takes bytes one at a time.
    while (fd >= 0 && ::write(fd, "f", 1) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

}  // namespace testsupport
