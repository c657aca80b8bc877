#include "kit/file_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/dos_names.h"
#include "console/posix_io.h"

namespace kit {

FileBytes readAndClose(int fd, std::size_t limit) {
    FileBytes result;
    char buffer[8192];
    while (result.bytes.size() < limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit - result.bytes.size());
        const long got = console::readAll(fd, buffer, wanted);
        if (got < 0) {
            result.failure = console::failureForErrno(errno, console::FileUse::Read,
                                                      console::FileStep::Transfer);
            break;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
        if (static_cast<std::size_t>(got) < wanted) break;  // the end of the file
    }
    ::close(fd);
    return result;
}

}  // namespace kit
