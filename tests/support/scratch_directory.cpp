/*
 * Creates a uniquely named directory on construction and deletes its tree on destruction, so its
 * lifetime is that of the object.
 */
#include "tests/support/scratch_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

ScratchDirectory::ScratchDirectory() {
    // mkdtemp replaces the six X characters in place, so the string must be writable and is copied
    // to path only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "toolkit-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // Errors are collected here because an exception leaving a destructor would end the test
    // process.
    std::error_code ignored;
    // Read-only entries a test made must not keep the directory behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path, ignored);
}

}  // namespace testsupport
