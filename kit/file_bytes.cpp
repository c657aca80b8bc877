/*
 * Reads whole inputs into memory under a byte limit, in pieces of up to 8192 bytes. readInput
 * picks the descriptor and passes it to readAndClose, which closes it on success and on error
 * alike; then it turns an errno, a failure number or an excess of bytes into the message for the
 * user.
 */
#include "kit/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/dos_names.h"
#include "console/posix_io.h"
#include "kit/cli/diagnostics.h"

namespace kit {

FileBytes readAndClose(int fd, std::size_t limit) {
    FileBytes result;
    char buffer[8192];
    while (result.bytes.size() < limit) {
        // The last piece is cut to what the limit leaves: a limit of 10000 asks for 8192 and then
        // 1808 bytes.
        const std::size_t wanted = std::min(sizeof buffer, limit - result.bytes.size());
        const long got = console::readAll(fd, buffer, wanted);
        if (got < 0) {
            // errno is read before the close below, which could overwrite it.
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

InputBytes readInput(const std::string& operand, std::size_t limit) {
    InputBytes input;
    const bool standardInput = operand == "-";
    input.name = standardInput ? "standard input" : operand;
    const int fd =
        standardInput ? STDIN_FILENO : ::open(operand.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        input.failure =
            failureLine(input.name, console::failureForErrno(errno, console::FileUse::Read));
        return input;
    }
    // One byte past the limit tells a file of exactly limit bytes from a larger one.
    FileBytes content = readAndClose(fd, limit + 1);
    if (content.failure != 0) {
        input.failure = failureLine(input.name, content.failure);
    } else if (content.bytes.size() > limit) {
        input.failure = input.name + ": more than " + std::to_string(limit) + " bytes";
    } else {
        // Set only here, so a failed read leaves no partial bytes behind.
        input.bytes = std::move(content.bytes);
    }
    return input;
}

}  // namespace kit
