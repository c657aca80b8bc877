// DOS file names on a POSIX file system: "\" and "/" separate directories, names match
// case-insensitively, the DOS rules for characters apply, and system errors map onto the
// failure table.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The name up to its first "." within its last part (after the last "\" or "/"); the whole
// name when that part has no ".".
std::string baseNameOf(std::string_view name);

// True when the last part of the name holds a ".".
bool lastPartHasDot(std::string_view name);

enum class FileUse { Read, Write };

struct ResolvedName {
    int failure = 0;   // 0, or the failure number that the name itself gives
    std::string path;  // the POSIX path of the existing entry, or of the one to create
};

// Checks a DOS name and finds the file it names: each part of the path resolves to the
// entry of the same name, else to one that differs only in the case of a to z.
ResolvedName resolveDosName(std::string_view name, FileUse use);

// The failure number for a system error met while opening, reading or writing a file.
int failureForErrno(int error, FileUse use);

}  // namespace console
