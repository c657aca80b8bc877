#include "kit/form_names.h"

#include <sys/stat.h>

#include <optional>

#include "console/ascii.h"
#include "console/path_parts.h"
#include "kit/cli/diagnostics.h"

namespace kit {

namespace {

std::optional<struct stat> fileStatus(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when two paths of entries not made yet name one entry by the form rules: the same
// directory, and last parts that differ at most in the case of ASCII letters.
bool sameNewEntry(const std::string& a, const std::string& b) {
    const auto directoryOf = [](const std::string& path) {
        const std::string_view directory = console::pathDirectory(path);
        return fileStatus(directory.empty() ? "." : std::string(directory));
    };
    const auto directoryA = directoryOf(a);
    const auto directoryB = directoryOf(b);
    return directoryA && directoryB && sameFile(*directoryA, *directoryB) &&
           console::equalIgnoringAsciiCase(console::pathLastPart(a), console::pathLastPart(b));
}

// True when output is the file ownName gives by the form rules: the file output opens as
// the system takes the name, or the one the form rules find for it.
bool isOwnFile(const std::string& ownName, std::string_view output) {
    const console::ResolvedName own =
        console::resolveDosName(ownName, console::FileUse::Record, FORM_NAME_RULES);
    if (own.failure != 0) return false;
    const auto ownStatus = fileStatus(own.path);
    const auto opened = fileStatus(std::string(output));
    if (ownStatus && opened && sameFile(*ownStatus, *opened)) return true;

    const console::ResolvedName named =
        console::resolveDosName(output, console::FileUse::Record, FORM_NAME_RULES);
    if (named.failure != 0) return false;
    const auto namedStatus = fileStatus(named.path);
    if (ownStatus && namedStatus) return sameFile(*ownStatus, *namedStatus);
    return !ownStatus && !namedStatus && sameNewEntry(own.path, named.path);
}

}  // namespace

std::string imageFileName(std::string_view baseName) {
    return std::string(baseName) + ".SCR";
}

std::string fieldFileName(std::string_view baseName) {
    return std::string(baseName) + ".DEF";
}

std::string ownFileRefusal(std::string_view formName, std::string_view output) {
    const std::string baseName = console::baseNameOf(formName);
    if (isOwnFile(imageFileName(baseName), output)) return "that is the form's own image file";
    if (isOwnFile(fieldFileName(baseName), output)) return "that is the form's own field file";
    return {};
}

bool reportOwnFile(std::string_view formName, std::string_view output) {
    const std::string refusal = ownFileRefusal(formName, output);
    if (refusal.empty()) return false;
    reportError(std::string(output) + ": " + refusal);
    return true;
}

}  // namespace kit
