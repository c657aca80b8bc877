#include "kit/records/line_records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "kit/records/csv_table.h"

namespace kit {

namespace {

// A JSON value as a record's text: a string as it is, null as empty, another as JSON.
std::string textOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// Reads one line of JSON Lines as the record of the labels.
Failure jsonRecord(std::string_view line, std::int64_t number,
                   const std::vector<std::string>& labels, Record& record) {
    // Only the keys of one flat object are kept: nothing nested is built up.
    const auto flat = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        return depth <= 1;
    };
    const nlohmann::json object = nlohmann::json::parse(line, flat, false);
    if (!object.is_object()) {
        return "line " + std::to_string(number) + ": not a JSON object of a record";
    }
    record.values.clear();
    for (const std::string& label : labels) {
        const auto found = object.find(label);
        record.values.push_back(found == object.end() ? std::string() : textOf(*found));
    }
    return std::nullopt;
}

// A read-only descriptor of the file at path, the one appended to, and the size it had
// under the shared lock that appends hold exclusively: every record before it is whole, and
// stays as it is (records are only appended, and a failed append is cut back only past it).
int openAtWholeSize(const RecordFile& file, const std::string& path, int& readFd, off_t& size) {
    // Not blocking: should path now name a FIFO, the open must not wait for a writer.
    readFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (readFd < 0) return errno;
    struct stat appended {};
    struct stat opened {};
    int error = 0;
    if (::fstat(file.fd, &appended) != 0 || ::fstat(readFd, &opened) != 0) {
        error = errno;
    } else if (opened.st_dev != appended.st_dev || opened.st_ino != appended.st_ino) {
        error = EAGAIN;
    } else {
        int locked = 0;
        while ((locked = ::flock(file.fd, LOCK_SH)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            error = errno;
        } else {
            error = ::fstat(readFd, &opened) == 0 ? 0 : errno;
            size = opened.st_size;
            ::flock(file.fd, LOCK_UN);
        }
    }
    if (error != 0) ::close(readFd);
    return error;
}

// The bytes from offset on, up to limit (fewer at the end of the file). Why not: the errno.
int readPiece(int fd, off_t offset, std::size_t limit, std::string& piece) {
    piece.resize(limit);
    std::size_t have = 0;
    while (have < limit) {
        const ssize_t got =
            ::pread(fd, piece.data() + have, limit - have, offset + static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    piece.resize(have);
    return 0;
}

// The most bytes of a file of lines read at once.
constexpr std::size_t PIECE = 64 * 1024;

// The records of JSON Lines, read a piece at a time: memory holds one piece and one line.
Failure readJsonLines(int fd, off_t size, const std::vector<std::string>& labels,
                      const RecordVisitor& visit) {
    std::string line;
    std::string piece;
    std::int64_t number = 0;
    Record record;
    for (off_t offset = 0; offset < size;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(size - offset, PIECE));
        if (const int error = readPiece(fd, offset, want, piece); error != 0) {
            return std::strerror(error);
        }
        if (piece.empty()) break;
        offset += static_cast<off_t>(piece.size());
        std::string_view rest = piece;
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos;
             end = rest.find('\n')) {
            line += rest.substr(0, end);
            rest.remove_prefix(end + 1);
            if (Failure failure = jsonRecord(line, ++number, labels, record)) return failure;
            line.clear();
            if (!visit({number}, record)) return std::nullopt;
        }
        line += rest;
    }
    if (line.empty()) return std::nullopt;
    if (Failure failure = jsonRecord(line, ++number, labels, record)) return failure;
    visit({number}, record);
    return std::nullopt;
}

Failure readCsvRecords(std::string_view text, const std::vector<std::string>& labels,
                       const RecordVisitor& visit) {
    const CsvTable table = readCsv(text);
    if (table.rows.empty()) return table.problem;
    // Each label's column in the header.
    const std::vector<std::string>& header = table.rows[0].cells;
    std::vector<std::size_t> columns;
    for (const std::string& label : labels) {
        std::size_t column = 0;
        while (column < header.size() && header[column] != label) ++column;
        columns.push_back(column);
    }
    for (std::size_t i = 1; i < table.rows.size(); ++i) {
        const std::vector<std::string>& cells = table.rows[i].cells;
        Record record;
        for (const std::size_t column : columns) {
            record.values.push_back(column < cells.size() ? cells[column] : std::string());
        }
        if (!visit({static_cast<std::int64_t>(i)}, record)) return std::nullopt;
    }
    return table.problem;
}

}  // namespace

Failure readLineRecords(const RecordFile& file, const std::string& path,
                        const std::vector<std::string>& labels, LineFormat format,
                        const RecordVisitor& visit) {
    int fd = -1;
    off_t size = 0;
    if (const int error = openAtWholeSize(file, path, fd, size); error != 0) {
        return std::strerror(error);
    }
    Failure failure;
    if (format == LineFormat::JsonLines) {
        failure = readJsonLines(fd, size, labels, visit);
    } else {
        // A quoted CSV cell may hold line ends: the text is read whole.
        std::string text;
        if (const int error = readPiece(fd, 0, static_cast<std::size_t>(size), text); error != 0) {
            failure = std::strerror(error);
        } else {
            failure = readCsvRecords(text, labels, visit);
        }
    }
    ::close(fd);
    return failure;
}

std::string notChangedInPlace(const std::string& path, LineFormat format) {
    const std::string database =
        std::filesystem::path(path).replace_extension(".db").filename().string();
    return std::string("records in ") +
           (format == LineFormat::Csv ? "a CSV file" : "a JSON Lines file") +
           " are not changed in place; key into a database (-o " + database + ") to correct them";
}

}  // namespace kit
