#include "kit/serve/record_writer.h"

#include <utility>

namespace serve {

namespace {

void writeBatches(RecordWriter& writer) {
    std::unique_lock<std::mutex> lock(writer.mutex);
    for (;;) {
        writer.accepted.wait(lock, [&writer] { return !writer.queue.empty() || writer.ending; });
        if (writer.queue.empty()) return;
        std::vector<PendingRecord*> batch;
        batch.swap(writer.queue);
        lock.unlock();

        std::vector<RecordTexts> records;
        records.reserve(batch.size());
        for (const PendingRecord* record : batch) records.push_back(record->texts);
        std::vector<std::int64_t> ids;
        const std::string failure = writer.writeBatch(records, ids);

        lock.lock();
        ++writer.batchesWritten;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (failure.empty()) ++writer.recordsWritten;
            batch[i]->outcome = failure.empty() ? WriteOutcome{i < ids.size() ? ids[i] : 0, {}}
                                                : WriteOutcome{0, failure};
            batch[i]->done = true;
        }
        writer.written.notify_all();
    }
}

}  // namespace

void startRecordWriter(RecordWriter& writer, BatchWrite writeBatch) {
    writer.writeBatch = std::move(writeBatch);
    writer.thread = std::thread(writeBatches, std::ref(writer));
}

WriteOutcome writeRecord(RecordWriter& writer, RecordTexts texts) {
    PendingRecord record{std::move(texts), false, {}};
    std::unique_lock<std::mutex> lock(writer.mutex);
    writer.queue.push_back(&record);
    writer.accepted.notify_one();
    writer.written.wait(lock, [&record] { return record.done; });
    return record.outcome;
}

void stopRecordWriter(RecordWriter& writer) {
    {
        const std::lock_guard<std::mutex> lock(writer.mutex);
        writer.ending = true;
    }
    writer.accepted.notify_one();
    if (writer.thread.joinable()) writer.thread.join();
}

}  // namespace serve
