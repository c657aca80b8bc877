/*
 * Carries batches of records from the server into one record store. Opening fills the caller's
 * output, the returned writer works on that same object, and closing ends its use, so the output
 * must outlive the writer.
 */
#include "kit/serve/serve_output.h"

namespace serve {

kit::Failure openServeOutput(ServeOutput& output, const ServeOptions& options,
                             const forms::Form& form) {
    const kit::Failure refusal =
        kit::openRecordStore(output.records, options.output, form, kit::StoreAccess::Write, {},
                             kit::SubmissionTokens::Kept);
    if (!refusal) return std::nullopt;
    return kit::shownOutputPath(options.output) + ": " + *refusal;
}

BatchWrite outputBatchWrite(ServeOutput& output) {
    return [&output](std::span<const kit::Record> batch) -> BatchResult {
        // The ids go back on success alone; after a failure the list is empty beside the store's
        // count.
        std::vector<kit::RecordId> ids;
        const kit::Failure why = kit::writeRecords(output.records, batch, &ids);
        if (!why) return {std::nullopt, output.records.written, std::move(ids)};
        const kit::RecordStore& store = output.records;
        return {kit::notWrittenMessage(store, *why, store.path), store.written, {}};
    };
}

void closeServeOutput(ServeOutput& output) {
    kit::closeRecordStore(output.records);
}

}  // namespace serve
