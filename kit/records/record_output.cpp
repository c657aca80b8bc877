#include "kit/records/record_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "console/cp437.h"
#include "kit/records/record_file.h"
#include "kit/records/record_stream.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

// The labels of the form's fields in UTF-8, in field order.
std::vector<std::string> labelsOf(const forms::Form& form) {
    std::vector<std::string> labels;
    for (const forms::Field& field : form.fields)
        labels.push_back(console::cp437ToUtf8(field.label));
    return labels;
}

std::string jsonLine(const std::vector<std::string>& labels, const Record& record) {
    std::string line = "{";
    for (std::size_t i = 0; i < labels.size() && i < record.values.size(); ++i) {
        if (i > 0) line += ',';
        line += jsonString(labels[i]);
        line += ':';
        line += jsonString(record.values[i]);
    }
    return line + "}\n";
}

// The state of an open store of lines; it keeps what it needs of the form.
struct LineStore {
    LineFormat format = LineFormat::JsonLines;
    std::vector<std::string> labels;  // UTF-8
    RecordFile file;                  // -o FILE, or standard output streamed; closed only when ours
    bool ownFile = false;
    KeptLines keep;  // else the caller keeps the lines
    bool headerKept = false;
};

std::string linesOf(const LineStore& store, std::span<const Record> records) {
    std::string lines;
    for (const Record& record : records) {
        lines += store.format == LineFormat::Csv ? csvLine(record.values)
                                                 : jsonLine(store.labels, record);
    }
    return lines;
}

Failure writeLines(LineStore& store, std::span<const Record> records) {
    const std::string header =
        store.format == LineFormat::Csv ? csvLine(store.labels) : std::string();
    const std::string lines = linesOf(store, records);
    if (store.file.fd < 0) {
        store.keep((store.headerKept ? std::string() : header) + lines);
        store.headerKept = true;
        return std::nullopt;
    }
    // The file tells, under its lock, whether the header is due.
    if (const int error = appendRecord(store.file, lines, header); error != 0) {
        return std::strerror(error);
    }
    return std::nullopt;
}

// Opens the file for appending, or for reading only, and checks what it holds.
Failure openLineFile(LineStore& state, const StoreRequest& request) {
    if (request.access == StoreAccess::Write) {
        if (const int error = openRecordFile(request.path, state.file); error != 0) {
            return std::strerror(error);
        }
    } else {
        state.file.fd = ::open(request.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (state.file.fd < 0) return std::strerror(errno);
        state.file.regular = true;
        state.file.empty = ::lseek(state.file.fd, 0, SEEK_END) == 0;
    }
    state.ownFile = true;
    Failure mismatch = checkRecordFileKind(state.file, request.path, request.form, state.format);
    if (mismatch) closeRecordFile(state.file);
    return mismatch;
}

Failure openLineStore(RecordStore& store, const StoreRequest& request, LineFormat format) {
    auto state = std::make_shared<LineStore>();
    state->format = format;
    state->labels = labelsOf(request.form);
    if (!request.path.empty()) {
        if (Failure why = openLineFile(*state, request)) return why;
    } else if (request.keep) {
        state->keep = request.keep;
    } else {
        streamRecordsToStandardOutput(state->file);
    }
    if (request.access == StoreAccess::Write) {
        store.write = [state](std::span<const Record> records) {
            return writeLines(*state, records);
        };
    }
    store.close = [state] {
        if (state->ownFile) closeRecordFile(state->file);
    };
    return std::nullopt;
}

}  // namespace

std::string csvRecordLine(const Record& record) {
    return csvLine(record.values);
}

Failure openJsonLinesStore(RecordStore& store, const StoreRequest& request) {
    return openLineStore(store, request, LineFormat::JsonLines);
}

Failure openCsvStore(RecordStore& store, const StoreRequest& request) {
    return openLineStore(store, request, LineFormat::Csv);
}

}  // namespace kit
