/*
 * Resolves a DOS name to the path a command is to write and looks whether something stands there
 * already; a refused name comes back with its message, an empty path and exists false.
 */
#include "kit/form_output.h"

#include <sys/stat.h>

#include "kit/cli/diagnostics.h"
#include "kit/form_loader.h"

namespace kit {

FormOutputFile formOutputFile(std::string_view dosName, console::FileUse use) {
    const console::ResolvedName resolved = console::resolveDosName(dosName, use);
    FormOutputFile file;
    file.shown = shownFileName(dosName, resolved.path);
    if (resolved.failure != 0) {
        file.failure = failureLine(file.shown, resolved.failure);
        return file;
    }
    file.path = resolved.path;
    struct stat info {};
    file.exists = ::stat(file.path.c_str(), &info) == 0;
    return file;
}

}  // namespace kit
