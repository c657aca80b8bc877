// A small tmpfs of its own for tests of a full disk: mounted in a scratch directory for the
// scope (which needs root; tests skip when it cannot be mounted).
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/process_run.h"

namespace testsupport {

struct SmallDisk {
    ScratchDirectory scratch;
    std::string path;                             // the mount point
    int mountError = 0;                           // 0 when mounted, else the errno of the mount
    explicit SmallDisk(const std::string& size);  // as mount takes it: "64k"
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

// The free blocks of the file system that holds path.
std::uint64_t freeBlocks(const std::string& path);

// Takes all the space left on the disk of directory with a file named "filler" in it.
void fillDisk(const std::string& directory);

}  // namespace testsupport
