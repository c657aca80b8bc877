#include "kit/records/record_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "console/cp437.h"
#include "kit/records/labelled_store.h"
#include "kit/records/line_records.h"
#include "kit/records/record_file.h"
#include "kit/records/record_stream.h"
#include "kit/records/text_formats.h"
#include "kit/records/typed_record.h"

namespace kit {

namespace {

// The state of an open store of lines; it keeps what it needs of the form.
struct LineStore {
    LineFormat format = LineFormat::JsonLines;
    std::vector<std::string> labels;  // UTF-8: the keys and header, labels or names
    // A form with a field table, in a file not written by an earlier version: each record
    // checked and written by columns, typed in JSON.
    std::shared_ptr<const forms::Form> typedForm;
    RecordFile file;  // -o FILE, or standard output streamed; closed only when ours
    bool ownFile = false;
    KeptLines keep;  // else the caller keeps the lines
    bool headerKept = false;
};

// A record of a typed form by its columns: normalised values, in JSON numbers for integers,
// texts that keep their places for decimals, null for an empty typed value.
std::string typedLine(const LineStore& store, const Record& record) {
    const forms::Form& form = *store.typedForm;
    const std::vector<RecordColumn> columns = recordColumns(form);
    const CheckedRecord checked = checkRecordColumns(form, record.values, today());
    if (store.format == LineFormat::Csv) return csvLine(checked.values);
    std::string line = "{";
    for (std::size_t c = 0; c < columns.size() && c < checked.values.size(); ++c) {
        if (c > 0) line += ',';
        line += jsonString(columns[c].name) + ':' +
                jsonOfValue(form.fields[columns[c].field], checked.values[c]);
    }
    return line + "}\n";
}

std::string linesOf(const LineStore& store, std::span<const Record> records) {
    std::string lines;
    for (const Record& record : records) {
        if (store.typedForm) {
            lines += typedLine(store, record);
        } else {
            lines += store.format == LineFormat::Csv ? csvLine(record.values)
                                                     : jsonRecordLine(store.labels, record);
        }
    }
    return lines;
}

// Writes the records as lines; ids, when given, gets each one's number in the file: the
// line it is on, a CSV header not counted. Each record is one line: a control character of
// a value is a glyph of code page 437 on the screen, never a line end in a record.
Failure writeLines(LineStore& store, std::span<const Record> records, std::vector<RecordId>* ids) {
    const std::string header =
        store.format == LineFormat::Csv ? csvLine(store.labels) : std::string();
    const std::string lines = linesOf(store, records);
    std::int64_t firstLine = 0;
    if (store.file.fd < 0) {
        store.keep((store.headerKept ? std::string() : header) + lines);
        store.headerKept = true;
    } else if (const int error = appendRecord(store.file, lines, header, &firstLine);
               error != 0) {  // the file tells, under its lock, whether the header is due
        return std::strerror(error);
    }
    const std::int64_t headerLines = store.format == LineFormat::Csv ? 1 : 0;
    for (std::size_t i = 0; ids != nullptr && i < records.size(); ++i) {
        const auto line = firstLine + static_cast<std::int64_t>(i);
        ids->push_back({firstLine == 0 ? 0 : line - headerLines});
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
    bool labelled = false;
    Failure mismatch =
        checkRecordFileKind(state.file, request.path, request.form, state.format, &labelled);
    if (mismatch) closeRecordFile(state.file);
    // A file of labels that an earlier version wrote is written on as it is.
    if (labelled) state.typedForm.reset();
    if (labelled) state.labels = fieldLabels(request.form);
    return mismatch;
}

// The read-back of a file of lines, and its refusal of changes in place.
void addLineReadBack(RecordStore& store, const std::shared_ptr<LineStore>& state,
                     const std::string& path) {
    store.read = [state, path](const RecordVisitor& visit) {
        return readLineRecords(state->file, path, state->labels, state->format, visit);
    };
    const std::string refusal = notChangedInPlace(path, state->format);
    store.change = [refusal](RecordId, const Record&, const Record&) {
        return changeNotWritten(refusal);
    };
    store.remove = [refusal](RecordId, const Record&) { return changeNotWritten(refusal); };
}

Failure openLineStore(RecordStore& store, const StoreRequest& request, LineFormat format) {
    auto state = std::make_shared<LineStore>();
    state->format = format;
    state->labels = fieldLabels(request.form);
    if (request.form.typed) {
        state->typedForm = std::make_shared<const forms::Form>(request.form);
        state->labels.clear();
        for (const RecordColumn& column : recordColumns(request.form)) {
            state->labels.push_back(column.name);
        }
    }
    if (!request.path.empty()) {
        if (Failure why = openLineFile(*state, request)) return why;
    } else if (request.keep) {
        state->keep = request.keep;
    } else {
        streamRecordsToStandardOutput(state->file);
    }
    if (request.access == StoreAccess::Write) {
        // A line has no room for a submission token: a record posted again is a new line.
        store.write = [state](std::span<const Record> records, std::vector<RecordId>* ids,
                              std::size_t*) { return writeLines(*state, records, ids); };
    }
    // The records of a typed form are read back by its columns, as they are written: null
    // empty, a number as its digits, a decimal with its places.
    if (state->ownFile) addLineReadBack(store, state, request.path);
    // A file of labels of a form that now has a field table is shown by the form's values.
    if (state->ownFile && request.form.typed && !state->typedForm) {
        presentByColumns(store, request.form);
    }
    store.close = [state] {
        if (state->ownFile) closeRecordFile(state->file);
    };
    return std::nullopt;
}

}  // namespace

std::string jsonRecordLine(std::span<const std::string> labels, const Record& record) {
    std::string line = "{";
    for (std::size_t i = 0; i < labels.size() && i < record.values.size(); ++i) {
        if (i > 0) line += ',';
        line += jsonString(labels[i]);
        line += ':';
        line += jsonString(record.values[i]);
    }
    return line + "}\n";
}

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
