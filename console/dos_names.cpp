/*
 * Turns a DOS-style name into a POSIX path by walking it part by part and matching each part
 * against the entries really on disk. resolveDosName does the walk and only looks: it creates and
 * opens nothing. openForReading resolves first, then opens the path and checks what it got.
 * Refusals come back as numbers of the failure table, either straight from the name's form or from
 * errno by way of failureForErrno. No state is kept between calls, so a result holds only as long
 * as the file system stays unchanged.
 */
#include "console/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "console/ascii.h"
#include "console/failures.h"
#include "console/path_parts.h"

namespace console {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool hasDriveLetter(std::string_view name) {
    return name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':';
}

// The DOS rules for the characters of a name; the colon of a drive letter is allowed.
bool charactersAreValid(std::string_view name) {
    constexpr std::string_view FORBIDDEN = "*?\"+,;<=>[]|";
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Without the unsigned type, bytes from 80h up could be negative and would be compared
        // wrongly with the limits.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 32 || byte > 126) return false;
        if (FORBIDDEN.find(name[i]) != std::string_view::npos) return false;
        // "C:MENU" passes here, so that the caller can report the missing drive; "AB:" and
        // "1:MENU" do not.
        if (name[i] == ':' && !(i == 1 && isAsciiLetter(name[0]))) return false;
    }
    return true;
}

// The failure for a drive letter: this system has no DOS drives.
int missingDriveFailure(FileUse use) {
    switch (use) {
        case FileUse::Read:
            return FILE_NOT_FOUND;
        case FileUse::Write:
            return TOO_MANY_FILES;
        case FileUse::Record:
            break;
    }
    return PATH_FILE_ACCESS_ERROR;
}

// Empty parts are kept: "A\\B\" gives A, an empty part, B and an empty part. The last one tells
// resolveDosName that the name ended in a separator. There is always at least one part, so back()
// may be used on the result. The parts point into name and must not outlive it.
std::vector<std::string_view> splitParts(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || isSeparator(name[i])) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// An empty directory stands for the current one, and "/" gets no second slash.
std::string joinPath(const std::string& directory, std::string_view part) {
    if (directory.empty()) return std::string(part);
    if (directory.back() == '/') return directory + std::string(part);
    return directory + "/" + std::string(part);
}

// The entry of directory named part: the same name, else the first (in byte order) that
// differs only in the case of a to z. Empty when there is none.
std::optional<std::string> findEntry(const std::string& directory, std::string_view part,
                                     int& error) {
    const std::string exact = joinPath(directory, part);
    struct stat info {};
    // lstat does not follow links, so a symbolic link whose target is missing still counts as an
    // entry.
    if (::lstat(exact.c_str(), &info) == 0) return std::string(part);
    if (errno != ENOENT) {
        error = errno;
        return std::nullopt;
    }
    DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!listing) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view candidate = entry->d_name;
        // readdir gives entries in no fixed order, so the smallest name is chosen to make the
        // result repeatable: for exact.SCR, EXACT.SCR wins over Exact.scr because "X" sorts before
        // "x".
        if (equalIgnoringAsciiCase(candidate, part) && (!found || candidate < *found)) {
            found = std::string(candidate);
        }
    }
    ::closedir(listing);
    return found;
}

}  // namespace

std::string baseNameOf(std::string_view name) {
    // The search starts at the last part, so the dot in "C:\OLD.V1\MENU" is not found and the
    // whole name is returned.
    const std::size_t dot = name.find('.', dosLastPartStart(name));
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool lastPartHasDot(std::string_view name) {
    return baseNameOf(name).size() != name.size();
}

bool isDosDeviceName(std::string_view name) {
    if (name.size() < 5 || name[4] != ':') return false;
    constexpr std::string_view DEVICES[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                            "LPT1", "LPT2", "LPT3", "PIPE"};
    for (const std::string_view device : DEVICES) {
        if (equalIgnoringAsciiCase(name.substr(0, 4), device)) return true;
    }
    return false;
}

int failureForErrno(int error, FileUse use, FileStep step) {
    // The same numbers as missingDriveFailure gives for each use; a change to one probably belongs
    // in the other too.
    const int otherOpenRefusal = use == FileUse::Read    ? FILE_NOT_FOUND
                                 : use == FileUse::Write ? TOO_MANY_FILES
                                                         : PATH_FILE_ACCESS_ERROR;
    switch (error) {
        case ENOENT:
            // Opening for writing creates a missing file, so ENOENT there can only mean that a
            // directory on the way is missing.
            return use == FileUse::Read && step == FileStep::Open ? FILE_NOT_FOUND : PATH_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return PATH_FILE_ACCESS_ERROR;
        case EROFS:
        case ETXTBSY:
            return PERMISSION_DENIED;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return DISK_FULL;
        case EMFILE:
        case ENFILE:
            return otherOpenRefusal;
        case EIO:
            return DEVICE_IO_ERROR;
        case ENAMETOOLONG:
            return BAD_FILE_NAME;
        case ENXIO:
        case ENODEV:
            return DEVICE_UNAVAILABLE;
        default:
            return step == FileStep::Open ? otherOpenRefusal : DEVICE_IO_ERROR;
    }
}

ResolvedName resolveDosName(std::string_view name, FileUse use, NameRules rules) {
    if (name.empty()) return {BAD_FILE_NAME_OR_NUMBER, {}};
    const bool dos = rules == NameRules::Dos;
    // The characters are checked before the drive letter, so "C:ME*NU" is a bad file name whatever
    // the use. Under the system rules both checks are skipped and "C:x" is an ordinary name.
    if (dos && !charactersAreValid(name)) return {BAD_FILE_NAME, {}};
    if (dos && hasDriveLetter(name)) return {missingDriveFailure(use), {}};

    const std::vector<std::string_view> parts = splitParts(name);
    std::string path = isSeparator(name[0]) ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part.empty()) continue;  // a leading, doubled or trailing separator
        if (part == "." || part == "..") {
            // Dots are passed on rather than worked out here: "SCREENS\..\MENU.SCR" becomes
            // "Screens/../menu.scr", and the system follows it, links included.
            path = joinPath(path, part);
        } else {
            int error = 0;
            std::optional<std::string> entry = findEntry(path, part, error);
            // As on DOS, a name ending in one "." names the file without an extension (MENU.
            // is MENU), unless an entry of that very name exists.
            if (dos && !entry && error == 0 && part.size() > 1 && part.back() == '.' &&
                part != "..") {
                // The dot stays off part from here on, so writing "NEW." creates NEW when neither
                // name exists.
                part.remove_suffix(1);
                entry = findEntry(path, part, error);
            }
            // The error must be looked at before the missing entry; otherwise a name too long for
            // the system would pass as a new file.
            if (error != 0) return {failureForErrno(error, use), {}};
            if (!entry) {
                if (!last) return {PATH_NOT_FOUND, {}};
                if (use == FileUse::Read) return {FILE_NOT_FOUND, {}};
                return {0, joinPath(path, part)};  // a new file, under the name as given
            }
            path = joinPath(path, *entry);
        }
        if (!last) {
            struct stat info {};
            // stat follows links, so a link to a directory may stand in the middle of a path; a
            // dangling one there gives "Path not found".
            if (::stat(path.c_str(), &info) != 0) {
                const int error = errno;
                return {error == ENOENT ? PATH_NOT_FOUND : failureForErrno(error, use), {}};
            }
            if (!S_ISDIR(info.st_mode)) return {PATH_NOT_FOUND, {}};
        }
    }
    if (path.empty()) path = ".";
    // A name ending in a separator, "." or ".." names a directory.
    const bool namesDirectory = parts.back().empty() || parts.back() == "." || parts.back() == "..";

    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (namesDirectory || !S_ISREG(info.st_mode)) return {PATH_FILE_ACCESS_ERROR, {}};
        return {0, path};
    }
    const int error = errno;
    if (error == ENOENT && !namesDirectory) {
        // A symbolic link to a file not there yet: reading fails, writing creates it.
        if (use == FileUse::Read) return {FILE_NOT_FOUND, {}};
        return {0, path};
    }
    return {failureForErrno(error, use), {}};
}

OpenedFile openForReading(std::string_view name, NameRules rules) {
    const ResolvedName resolved = resolveDosName(name, FileUse::Read, rules);
    if (resolved.failure != 0) return {-1, resolved.failure, {}};
    // Non-blocking open, so that a FIFO put in the file's place cannot make us wait.
    const int fd = ::open(resolved.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {-1, failureForErrno(errno, FileUse::Read), resolved.path};
    struct stat info {};
    // The entry may have been replaced since resolveDosName looked at it, so the open descriptor
    // is checked, not the path.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {-1, PATH_FILE_ACCESS_ERROR, resolved.path};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, 0, resolved.path};
}

}  // namespace console
