// Whole reads and writes on a file descriptor: interrupted calls are repeated, short ones
// continued.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// Reads until count bytes are in or the file ends. Returns the number read, or -1 (errno
// set) when the system reports an error.
long readAll(int fd, void* into, std::size_t count);

// Writes all of bytes. Returns 0, or the errno of the write that failed; a write that stores
// nothing counts as a full disk (ENOSPC).
int writeAll(int fd, std::string_view bytes);

}  // namespace console
