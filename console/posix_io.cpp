/*
 * Repeats read(2) and write(2) until the whole count is moved, the file ends or an error other
 * than EINTR stops the loop.
 */
#include "console/posix_io.h"

#include <unistd.h>

#include <cerrno>

namespace console {

long readAll(int fd, void* into, std::size_t count) {
    auto* bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, bytes + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        // Bytes from earlier rounds may already be in the buffer, but their number is not
        // reported.
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

}  // namespace console
