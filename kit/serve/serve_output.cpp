#include "kit/serve/serve_output.h"

#include <cstring>

#include "kit/record_file_kind.h"

namespace serve {

std::string openServeOutput(ServeOutput& output, const ServeOptions& options,
                            const forms::Form& form) {
    output.format = options.format;
    if (options.format == OutputFormat::Sqlite) {
        return options.output + ": SQLite output is not available in this build";
    }
    output.records.csv = options.format == OutputFormat::Csv;
    output.records.toFile = true;
    output.records.path = options.output;
    if (const int error = kit::openRecordFile(options.output, output.records.file); error != 0) {
        return options.output + ": " + std::strerror(error);
    }
    // An old file must hold this form's records in the same format, as for fill -o.
    if (const std::string mismatch =
            kit::checkRecordFileKind(output.records.file, options.output, form, output.records.csv);
        !mismatch.empty()) {
        kit::closeRecordFile(output.records.file);
        return options.output + ": " + mismatch;
    }
    return {};
}

BatchWrite outputBatchWrite(ServeOutput& output, const forms::Form& form) {
    return [&output, &form](const std::vector<RecordTexts>& batch) {
        return kit::putRecords(output.records, form, batch);
    };
}

void closeServeOutput(ServeOutput& output) {
    kit::closeRecordFile(output.records.file);
}

}  // namespace serve
