#include "console/file_pair_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/failures.h"
#include "console/path_parts.h"
#include "console/posix_io.h"
#include "console/terminal_mode.h"

namespace console {

namespace {

// The content of the file at path into bytes. Returns 0 or the errno.
int readWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info {};
    long got = -1;
    if (::fstat(fd, &info) == 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        got = readAll(fd, bytes.data(), bytes.size());
    }
    const int error = got < 0 ? errno : 0;
    ::close(fd);
    if (got >= 0) bytes.resize(static_cast<std::size_t>(got));
    return error;
}

void discardAll(StagedPair& staged) {
    discardStagedFile(staged.first);
    discardStagedFile(staged.second);
    discardStagedFile(staged.firstBackup);
}

PairReplace failed(int failure, int file, PairOutcome outcome = PairOutcome::Unchanged) {
    return {failure, file, outcome};
}

// Puts the first file back after the second could not follow it: its old bytes renamed
// back over it, or a file that was new removed.
bool putFirstBack(StagedPair& staged) {
    if (!staged.first.existed) return ::unlink(staged.first.target.c_str()) == 0;
    return putStagedFileInPlace(staged.firstBackup, staged.firstUse) == 0;
}

}  // namespace

PairReplace stageFilePair(const FileReplacement& first, const FileReplacement& second,
                          StagedPair& staged) {
    staged = {};
    staged.firstUse = first.use;
    staged.secondUse = second.use;
    if (const int failure = stageFile(first.path, first.content, first.use, staged.first)) {
        return failed(failure, 1);
    }
    if (const int failure = stageFile(second.path, second.content, second.use, staged.second)) {
        discardAll(staged);
        return failed(failure, 2);
    }
    if (staged.first.existed) {
        std::string old;
        int failure = 0;
        if (const int error = readWholeFile(staged.first.target, old); error != 0) {
            failure = failureForErrno(error, FileUse::Read, FileStep::Transfer);
        } else {
            failure = stageFile(staged.first.target, old, first.use, staged.firstBackup);
        }
        if (failure != 0) {
            discardAll(staged);
            return failed(failure, 1);
        }
    }
    return {};
}

PairReplace putFilePairInPlace(StagedPair& staged) {
    // An ending signal between the renames would leave a new first file with an old second.
    holdEndingSignals(true);
    PairReplace result;
    if (const int failure = putStagedFileInPlace(staged.first, staged.firstUse)) {
        result = failed(failure, 1);
    } else if (const int failure = putStagedFileInPlace(staged.second, staged.secondUse)) {
        result = failed(failure, 2,
                        putFirstBack(staged) ? PairOutcome::Unchanged : PairOutcome::FirstLeftNew);
    }
    discardAll(staged);
    holdEndingSignals(false);
    if (result.failure != 0) return result;

    // Both are in place, but whether they survive a crash is not known.
    const std::string firstDirectory(pathDirectory(staged.first.target));
    const std::string secondDirectory(pathDirectory(staged.second.target));
    if (!syncDirectory(firstDirectory)) return failed(DEVICE_IO_ERROR, 1, PairOutcome::Replaced);
    if (secondDirectory != firstDirectory && !syncDirectory(secondDirectory)) {
        return failed(DEVICE_IO_ERROR, 2, PairOutcome::Replaced);
    }
    return {0, 0, PairOutcome::Replaced};
}

PairReplace replaceFilePair(const FileReplacement& first, const FileReplacement& second) {
    StagedPair staged;
    if (const PairReplace result = stageFilePair(first, second, staged); result.failure != 0) {
        return result;
    }
    return putFilePairInPlace(staged);
}

}  // namespace console
