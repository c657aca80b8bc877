#include "kit/serve/record_writer.h"

#include <utility>

namespace serve {

namespace {

void writeBatches(RecordWriter& writer) {
    std::unique_lock<std::mutex> lock(writer.mutex);
    for (;;) {
        writer.accepted.wait(lock, [&writer] { return !writer.queue.empty() || writer.ending; });
        if (writer.queue.empty()) return;
        std::vector<PendingRecord> batch;
        batch.swap(writer.queue);
        lock.unlock();

        std::vector<RecordTexts> records;
        records.reserve(batch.size());
        for (PendingRecord& record : batch) records.push_back(std::move(record.texts));
        const std::string failure = writer.writeBatch(records);

        lock.lock();
        ++writer.batchesWritten;
        std::vector<WriteOutcome> outcomes;
        outcomes.reserve(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            outcomes.push_back(failure.empty() ? WriteOutcome{++writer.recordsWritten, {}}
                                               : WriteOutcome{0, failure});
        }
        lock.unlock();
        for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(outcomes[i]);
        lock.lock();
    }
}

}  // namespace

void startRecordWriter(RecordWriter& writer, BatchWrite writeBatch) {
    writer.writeBatch = std::move(writeBatch);
    writer.thread = std::thread(writeBatches, std::ref(writer));
}

void submitRecord(RecordWriter& writer, RecordTexts texts, RecordDone done) {
    const std::lock_guard<std::mutex> lock(writer.mutex);
    writer.queue.push_back({std::move(texts), std::move(done)});
    writer.accepted.notify_one();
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
