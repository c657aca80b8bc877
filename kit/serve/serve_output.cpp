#include "kit/serve/serve_output.h"

namespace serve {

std::string openServeOutput(ServeOutput& output, const ServeOptions& options,
                            const forms::Form& form) {
    const std::string table = options.table.empty() ? kit::defaultRecordTable(form) : options.table;
    const std::string refusal =
        kit::openRecordOutput(output.records, form, options.output, options.format, table);
    return refusal.empty() ? refusal : options.output + ": " + refusal;
}

BatchWrite outputBatchWrite(ServeOutput& output, const forms::Form& form) {
    return [&output, &form](const std::vector<RecordTexts>& batch, std::vector<std::int64_t>& ids) {
        const std::string words = kit::putRecords(output.records, form, batch, &ids);
        return words.empty() ? words : "The record was not written: " + words + ".";
    };
}

void closeServeOutput(ServeOutput& output) {
    kit::closeRecordOutput(output.records);
}

}  // namespace serve
