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

// The steps of replaceFile, for replacing more than one file together: the new content
// written and flushed to a temporary file beside the file it replaces, not yet renamed.
struct StagedFile {
    std::string target;     // the file it replaces, symbolic links followed
    bool existed = false;   // whether target was there when it was staged
    std::string temporary;  // the temporary file; empty once renamed or removed
    int slot = -1;          // its slot among the files an ending signal removes
};

// Writes content to a temporary file beside path, with the checks and permission bits of
// replaceFile, and registers it for removal by an ending signal. Returns 0 or the failure
// number; on failure no temporary file is left.
int stageFile(const std::string& path, std::string_view content, FileUse use, StagedFile& staged);
// Renames the staged file over its target. Returns 0 or the failure number (the temporary
// file is then removed). The directory is not synced.
int putStagedFileInPlace(StagedFile& staged, FileUse use);
// Removes the temporary file of a staged file that is not to be put in place.
void discardStagedFile(StagedFile& staged);
// Makes the renames in a directory ("" the current one) durable; false when the system
// reports that they may not be.
bool syncDirectory(const std::string& directory);

}  // namespace console
