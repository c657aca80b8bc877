// Replacing a file as a whole without ever destroying the old one on failure: the new
// content goes to a temporary file in the same directory, is flushed, then renamed over.
#pragma once

#include <string>
#include <string_view>

#include "console/dos_names.h"

namespace console {

// Writes content as the file at path (an existing file keeps its permission bits; a
// symbolic link is followed to the file it names). Returns 0, or the failure number (mapped
// for use); on failure the old file is exactly as it was and no temporary file is left. A
// read-only existing file, or one that is not a regular file, fails with "Path/File access
// error". A failed sync of the directory after the rename gives "Device I/O error" with the
// new file in place.
int replaceFile(const std::string& path, std::string_view content, FileUse use = FileUse::Write);

}  // namespace console
