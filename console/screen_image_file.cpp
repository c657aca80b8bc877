/*
 * Copies stretches of display memory to files and back. Saving checks the range, resolves the name
 * and refuses a file that is held open, then builds header and data in memory and hands them over
 * as one replacement. Loading reads into a buffer, lets the parser cut out the data, copies that
 * into display memory and then reports a failure. Failures stop the program with the source
 * location passed in.
 */
#include "console/screen_image_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/dos_names.h"
#include "console/failure_stop.h"
#include "console/file_replace.h"
#include "console/held_files.h"
#include "console/posix_io.h"
#include "console/text_screen.h"

namespace console {

namespace {

// Low byte first: B800h is stored as 00 B8.
void appendWord(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

[[noreturn]] void closeAndStop(int fd, int failure, const std::source_location& where) {
    ::close(fd);
    stopWithFailure(failure, where);
}

}  // namespace

std::string imageFileBytes(std::string_view data, int offset) {
    std::string content;
    content.reserve(IMAGE_HEADER_BYTES + data.size());
    content += static_cast<char>(IMAGE_ID_BYTE);
    appendWord(content, IMAGE_SEGMENT);
    appendWord(content, static_cast<std::uint16_t>(offset));
    appendWord(content, static_cast<std::uint16_t>(data.size()));
    content += data;
    return content;
}

void saveImage(std::string_view name, int offset, int length, std::source_location where) {
    // Subtracting, once offset is known to be in range, avoids the overflow that offset + length
    // could have.
    if (offset < 0 || length < 0 || offset > MEMORY_BYTES || length > MEMORY_BYTES - offset) {
        stopWithFailure(ILLEGAL_FUNCTION_CALL, where);
    }
    const ResolvedName resolved = resolveDosName(name, FileUse::Write);
    if (resolved.failure != 0) stopWithFailure(resolved.failure, where);
    if (isHeldOpen(resolved.path)) stopWithFailure(FILE_ALREADY_OPEN, where);

    const auto* data = reinterpret_cast<const char*>(console().memory.data()) + offset;
    const std::string content =
        imageFileBytes(std::string_view(data, static_cast<std::size_t>(length)), offset);
    const int failure = replaceFile(resolved.path, content);
    if (failure != 0) stopWithFailure(failure, where);
}

ImageData parseImage(std::string_view fileBytes, int room) {
    if (fileBytes.size() < static_cast<std::size_t>(IMAGE_HEADER_BYTES)) return {BAD_FILE_MODE, {}};
    // The casts keep bytes from 80h up from being sign-extended: A0 0F gives 0FA0h, which is 4000.
    const int length =
        static_cast<std::uint8_t>(fileBytes[5]) | (static_cast<std::uint8_t>(fileBytes[6]) << 8);
    if (length > room) return {BAD_FILE_MODE, {}};
    const std::string_view data =
        fileBytes.substr(IMAGE_HEADER_BYTES, static_cast<std::size_t>(length));
    return {data.size() < static_cast<std::size_t>(length) ? BAD_FILE_MODE : 0, data};
}

void loadImage(std::string_view name, int offset, std::source_location where) {
    if (offset < 0 || offset > MEMORY_BYTES) stopWithFailure(ILLEGAL_FUNCTION_CALL, where);
    const OpenedFile file = openForReading(name);
    if (file.failure != 0) stopWithFailure(file.failure, where);

    // The header and at most what the memory from offset holds; bytes past them are unused.
    const int room = MEMORY_BYTES - offset;
    std::string bytes(static_cast<std::size_t>(IMAGE_HEADER_BYTES + room), '\0');
    const long got = readAll(file.fd, bytes.data(), bytes.size());
    if (got < 0) {
        // errno is read before closeAndStop runs, so close cannot change it first.
        closeAndStop(file.fd, failureForErrno(errno, FileUse::Read, FileStep::Transfer), where);
    }
    ::close(file.fd);
    bytes.resize(static_cast<std::size_t>(got));

    // image.data points into bytes, which must stay alive and unchanged until the copy is done.
    const ImageData image = parseImage(bytes, room);
    // The copy comes before the failure check: a file with 3999 of 4000 data bytes stores those
    // 3999 and then stops.
    std::copy(image.data.begin(), image.data.end(), console().memory.begin() + offset);
    if (image.failure != 0) stopWithFailure(image.failure, where);
}

}  // namespace console
