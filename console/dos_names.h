// DOS file names on a POSIX file system: "\" and "/" separate directories, names match
// case-insensitively, the DOS rules for characters apply (or, for scrkit, those of the
// system), and system errors map onto the failure table.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The name up to its first "." within its last part (after the last "\" or "/"); the whole
// name when that part has no ".".
std::string baseNameOf(std::string_view name);

// True when the last part of the name holds a ".".
bool lastPartHasDot(std::string_view name);

// True for a DOS device name where a disk file is expected: five characters or more, the
// fifth a colon, the first four KYBD, SCRN, CONS, COM1, COM2, LPT1, LPT2, LPT3 or PIPE in
// either case.
bool isDosDeviceName(std::string_view name);

// What a file is opened for; the failure for "any other" refusal to open depends on it.
enum class FileUse {
    Read,    // an existing file read from its start
    Write,   // a screen image written from its start
    Record,  // a record file written from its start
};

// Whether the error came while opening the file or while moving its bytes.
enum class FileStep { Open, Transfer };

// Which names a program takes.
enum class NameRules {
    Dos,     // DOS names only: its characters, a drive letter, "MENU." for MENU
    System,  // any name the system takes, UTF-8 ones included; "\" still separates
};

struct ResolvedName {
    int failure = 0;   // 0, or the failure number that the name itself gives
    std::string path;  // the POSIX path of the existing entry, or of the one to create
};

// Checks a name by the rules and finds the file it names: each part of the path resolves to
// the entry of the same name, else to one that differs only in the case of a to z. A
// missing last part is a failure when reading and the name to create (as given) otherwise.
// An existing entry that is not a regular file fails with "Path/File access error".
ResolvedName resolveDosName(std::string_view name, FileUse use, NameRules rules = NameRules::Dos);

// The failure number for a system error met while opening, reading or writing a file.
int failureForErrno(int error, FileUse use, FileStep step = FileStep::Open);

struct OpenedFile {
    int fd = -1;       // open for reading (blocking reads), or -1
    int failure = 0;   // 0, or the failure number
    std::string path;  // the POSIX path opened
};

// Opens the regular file a name gives for reading. Never waits on a FIFO or device:
// anything but a regular file fails with "Path/File access error".
OpenedFile openForReading(std::string_view name, NameRules rules = NameRules::Dos);

}  // namespace console
