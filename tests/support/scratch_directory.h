// A directory of its own for a test's files, removed with everything in it at the end.
#pragma once

#include <filesystem>

namespace testsupport {

// A fresh directory of its own under the system's temporary directory, removed with all its
// contents at the end of the scope.
struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

}  // namespace testsupport
