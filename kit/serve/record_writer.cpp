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

        std::vector<kit::Record> records;
        records.reserve(batch.size());
        for (const PendingRecord* pending : batch) records.push_back(pending->record);
        const BatchResult result = writer.writeBatch(records);

        lock.lock();
        ++writer.batchesWritten;
        writer.recordsWritten = result.written;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const std::int64_t id = i < result.ids.size() ? result.ids[i].number : 0;
            batch[i]->outcome =
                result.failure ? WriteOutcome{0, *result.failure} : WriteOutcome{id, {}};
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

WriteOutcome writeRecord(RecordWriter& writer, kit::Record record) {
    PendingRecord pending{std::move(record), false, {}};
    std::unique_lock<std::mutex> lock(writer.mutex);
    writer.queue.push_back(&pending);
    writer.accepted.notify_one();
    writer.written.wait(lock, [&pending] { return pending.done; });
    return pending.outcome;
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
