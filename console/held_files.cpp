/*
 * Keeps the descriptors a program holds open in one list and tells by device and inode number
 * whether a path names one of them.
 */
#include "console/held_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace console {

namespace {

std::vector<int> heldFiles;

}  // namespace

void holdOpenFile(int fd) {
    heldFiles.push_back(fd);
}

bool isHeldOpen(const std::string& path) {
    struct stat named {};
    // A path that cannot be looked up, such as a new file's, counts as not held.
    if (::stat(path.c_str(), &named) != 0) return false;
    for (const int fd : heldFiles) {
        struct stat held {};
        if (::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return true;
        }
    }
    return false;
}

void closeHeldFiles() {
    for (const int fd : heldFiles) ::close(fd);
    heldFiles.clear();
}

}  // namespace console
