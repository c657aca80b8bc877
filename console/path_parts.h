// The parts of file names: the last part of a DOS name (after the last "/" or "\") and of a
// POSIX path (after the last "/"), with the directory before it, and the extension. Ground
// floor, header-only.
#pragma once

#include <string_view>

namespace console {

// Where the last part of a DOS name starts: after its last "/" or "\", else 0.
constexpr std::size_t dosLastPartStart(std::string_view name) {
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// The last part of a DOS name ("sub\FORM.DEF" gives "FORM.DEF").
constexpr std::string_view dosLastPart(std::string_view name) {
    return name.substr(dosLastPartStart(name));
}

// Where the last part of a POSIX path starts: after its last "/", else 0.
constexpr std::size_t pathLastPartStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The last part of a POSIX path ("dir/FORM.SCR" gives "FORM.SCR").
constexpr std::string_view pathLastPart(std::string_view path) {
    return path.substr(pathLastPartStart(path));
}

// The directory of a POSIX path with its final "/" ("dir/FORM.SCR" gives "dir/"), or "" for
// the current directory.
constexpr std::string_view pathDirectory(std::string_view path) {
    return path.substr(0, pathLastPartStart(path));
}

// The extension of a path: what follows the last "." of its last part, without the "."
// ("dir.d/club.DB" gives "DB", ".csv" gives "csv"); "" when the last part has no ".".
constexpr std::string_view extensionOf(std::string_view path) {
    const std::string_view lastPart = pathLastPart(path);
    const std::size_t dot = lastPart.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : lastPart.substr(dot + 1);
}

}  // namespace console
