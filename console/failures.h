// The failures of a run: their numbers and messages, the address and the one-line report of
// a failure stop (failures.cpp).
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace console {

// Failure numbers the programs can meet.
enum Failure : int {
    ILLEGAL_FUNCTION_CALL = 5,
    OUT_OF_MEMORY = 7,
    OUT_OF_STRING_SPACE = 14,
    DEVICE_FAULT = 25,
    BAD_FILE_NAME_OR_NUMBER = 52,
    FILE_NOT_FOUND = 53,
    BAD_FILE_MODE = 54,
    FILE_ALREADY_OPEN = 55,
    DEVICE_IO_ERROR = 57,
    DISK_FULL = 61,
    INPUT_PAST_END = 62,
    BAD_FILE_NAME = 64,
    TOO_MANY_FILES = 67,
    DEVICE_UNAVAILABLE = 68,
    PERMISSION_DENIED = 70,
    DISK_NOT_READY = 71,
    DISK_MEDIA_ERROR = 72,
    PATH_FILE_ACCESS_ERROR = 75,
    PATH_NOT_FOUND = 76,
};

inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_FAILURE_STOP = 1;
inline constexpr int EXIT_BREAK = 130;
inline constexpr int EXIT_HANGUP = 129;  // 128 + SIGHUP

// The message text of a failure number ("Unprintable error" for an unknown one).
std::string_view failureMessage(int number);

// The place printed after " at address ": the same call site always gives the same
// address. The first group is a CRC-16 of the source file's name, the second its line.
struct FailureAddress {
    unsigned segment;
    unsigned offset;
};
FailureAddress addressOf(const std::source_location& where);

// "<message> in module <8-character name> at address XXXX:XXXX".
std::string reportLine(int number, const std::source_location& where);

// The program's 8-character module name field, set once at start ("KOVRIX  ", "TRELLAMO").
void setModuleName(std::string_view name);
std::string_view moduleName();
}  // namespace console
