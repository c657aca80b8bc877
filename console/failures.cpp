/*
 * Turns a failure number and a source location into the one-line report. The message comes from a
 * table, the address from a checksum of the file name and the line number, and the module name
 * from one string that setModuleName fills for the whole process.
 */
#include "console/failures.h"

#include <cstdio>

#include "console/path_parts.h"

namespace console {

namespace {

std::string theModuleName = "        ";

struct FailureText {
    int number;
    std::string_view message;
};

constexpr FailureText FAILURE_TEXTS[] = {
    {ILLEGAL_FUNCTION_CALL, "Illegal function call"},
    {OUT_OF_MEMORY, "Out of memory"},
    {OUT_OF_STRING_SPACE, "Out of string space"},
    {DEVICE_FAULT, "Device fault"},
    {BAD_FILE_NAME_OR_NUMBER, "Bad file name or number"},
    {FILE_NOT_FOUND, "File not found"},
    {BAD_FILE_MODE, "Bad file mode"},
    {FILE_ALREADY_OPEN, "File already open"},
    {DEVICE_IO_ERROR, "Device I/O error"},
    {DISK_FULL, "Disk full"},
    {INPUT_PAST_END, "Input past end of file"},
    {BAD_FILE_NAME, "Bad file name"},
    {TOO_MANY_FILES, "Too many files"},
    {DEVICE_UNAVAILABLE, "Device unavailable"},
    {PERMISSION_DENIED, "Permission denied"},
    {DISK_NOT_READY, "Disk not ready"},
    {DISK_MEDIA_ERROR, "Disk-media error"},
    {PATH_FILE_ACCESS_ERROR, "Path/File access error"},
    {PATH_NOT_FOUND, "Path not found"},
};

// CRC-16/CCITT-FALSE of the bytes.
unsigned crc16(std::string_view bytes) {
    unsigned crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            // The next statement drops what is shifted past bit 15: 0x8000 gives 0x11021 here and
            // 0x1021 after it.
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
            crc &= 0xFFFF;
        }
    }
    return crc;
}

}  // namespace

std::string_view failureMessage(int number) {
    for (const FailureText& text : FAILURE_TEXTS) {
        if (text.number == number) return text.message;
    }
    return "Unprintable error";
}

FailureAddress addressOf(const std::source_location& where) {
    return {crc16(pathLastPart(where.file_name())), where.line() & 0xFFFFu};
}

std::string reportLine(int number, const std::source_location& where) {
    const FailureAddress address = addressOf(where);
    // Nine characters and the null fill this exactly, as both groups fit in 16 bits.
    char place[10];
    std::snprintf(place, sizeof place, "%04X:%04X", address.segment, address.offset);
    std::string line(failureMessage(number));
    line += " in module ";
    line += theModuleName;
    line += " at address ";
    line += place;
    return line;
}

void setModuleName(std::string_view name) {
    // A longer name loses its tail, and a shorter or empty one is filled up with spaces.
    theModuleName = std::string(name.substr(0, 8));
    theModuleName.resize(8, ' ');
}

std::string_view moduleName() {
    // The view includes the padding and points into the shared string, so do not keep it across a
    // setModuleName call.
    return theModuleName;
}

}  // namespace console
