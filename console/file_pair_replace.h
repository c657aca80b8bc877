// Replacing two files together (a form's image and its field definitions): both written to
// temporary files first, then renamed into place one after the other, the first put back
// when the second cannot follow it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/dos_names.h"
#include "console/file_replace.h"

namespace console {

// One file of the pair: where it goes, what it is to hold, and what it is used for.
struct FileReplacement {
    std::string path;
    std::string_view content;
    FileUse use = FileUse::Write;
};

// How the two files stand after a replace of the pair.
enum class PairOutcome : std::uint8_t {
    Unchanged,     // neither has changed: a failure before the renames, or the first put back
    Replaced,      // both hold their new content
    FirstLeftNew,  // the second could not follow the first, and the first not be put back
};

// What replacing the pair did.
struct PairReplace {
    int failure = 0;     // 0, or the failure number
    int failedFile = 0;  // 1 or 2, the file the failure is of; 0 when there is none
    PairOutcome outcome = PairOutcome::Unchanged;
};

// The pair written to temporary files, with the bytes the first held before, kept to put
// it back.
struct StagedPair {
    StagedFile first;
    StagedFile second;
    StagedFile firstBackup;  // the old bytes of an existing first file; nothing for a new one
    FileUse firstUse = FileUse::Write;
    FileUse secondUse = FileUse::Write;
};

// Writes both contents (and the old bytes of the first file) to temporary files. On failure
// nothing is left and no file has changed.
PairReplace stageFilePair(const FileReplacement& first, const FileReplacement& second,
                          StagedPair& staged);

// Renames the first, then the second into place, with the ending signals held meanwhile.
// When the second rename fails the first file gets its old bytes back (a new one is
// removed). A failed sync of a directory after both renames gives "Device I/O error" with
// both files replaced.
PairReplace putFilePairInPlace(StagedPair& staged);

// Both steps: the two files are replaced together, or (but for a first file that cannot be
// put back) neither is.
PairReplace replaceFilePair(const FileReplacement& first, const FileReplacement& second);

}  // namespace console
