// The least that `scrkit fill --repeat -o FILE` can do for piped keys, to time it against:
// read the keys, keep the text of each field, and on F10 append the record as one JSON line
// (the same bytes fill writes), under the same lock, reservation, write and fsync per record.
// No screen, no checks of the fields. Keys: Tab to the next field, a printable byte added to
// the field in focus, byte 0 and the scan code 44h (F10) for the record, Esc to end; others
// are skipped. A field's value starts as its default.
// Usage: fill_floor FILE LABEL DEFAULT [LABEL DEFAULT]... < KEYS
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "console/ascii.h"
#include "console/posix_io.h"
#include "kit/records/text_formats.h"

namespace {

constexpr unsigned char TAB = 0x09;
constexpr unsigned char ESC = 0x1B;
constexpr unsigned char EXTENDED = 0x00;
constexpr unsigned char F10_SCAN = 0x44;

struct Field {
    std::string label;
    std::string defaultValue;
};

std::string recordLine(const std::vector<Field>& fields, const std::vector<std::string>& values) {
    std::string line = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += kit::jsonString(fields[i].label);
        line += ':';
        line += kit::jsonString(console::withoutTrailingBlanks(values[i]));
    }
    line += "}\n";
    return line;
}

// One record appended as fill appends it: locked, its space reserved, written, flushed.
bool appendRecord(int fd, const std::string& line) {
    if (::flock(fd, LOCK_EX) != 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, info.st_size, static_cast<off_t>(line.size())) != 0) {
        ok = errno == EOPNOTSUPP;
    }
    ok = ok && console::writeAll(fd, line) == 0 && ::fsync(fd) == 0;
    ::flock(fd, LOCK_UN);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: fill_floor FILE LABEL DEFAULT [LABEL DEFAULT]... < KEYS\n");
        return 2;
    }
    std::vector<Field> fields;
    for (int i = 2; i + 1 < argc; i += 2) fields.push_back({argv[i], argv[i + 1]});
    const int fd = ::open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }

    const auto freshValues = [&fields] {
        std::vector<std::string> values;
        for (const Field& field : fields) values.push_back(field.defaultValue);
        return values;
    };
    std::vector<std::string> values = freshValues();
    std::size_t focus = 0;
    bool extended = false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const auto key = static_cast<unsigned char>(buffer[i]);
            if (extended) {
                extended = false;
                if (key != F10_SCAN) continue;
                if (!appendRecord(fd, recordLine(fields, values))) {
                    std::perror(argv[1]);
                    return 1;
                }
                values = freshValues();
                focus = 0;
            } else if (key == EXTENDED) {
                extended = true;
            } else if (key == ESC) {
                ::close(fd);
                return 0;
            } else if (key == TAB) {
                focus = (focus + 1) % fields.size();
            } else if (key >= 0x20 && key < 0x7F) {
                values[focus] += static_cast<char>(key);
            }
        }
    }
    ::close(fd);
    return 0;
}
