/*
 * Runs the writer's thread, which takes the whole queue at once, writes it with the lock released
 * and then calls back the senders. The mutex guards the queue, the counts and the ending flag.
 * Records submitted during a write gather in the queue and form the next batch.
 */
#include "kit/serve/record_writer.h"

#include <utility>

namespace serve {

namespace {

void writeBatches(RecordWriter& writer) {
    std::unique_lock<std::mutex> lock(writer.mutex);
    for (;;) {
        writer.accepted.wait(lock, [&writer] { return !writer.queue.empty() || writer.ending; });
        // An empty queue here means ending is set; records still queued at the stop are written
        // first.
        if (writer.queue.empty()) return;
        std::vector<PendingRecord> batch;
        batch.swap(writer.queue);
        lock.unlock();

        std::vector<kit::Record> records;
        records.reserve(batch.size());
        // The records move out, but batch keeps the callbacks at the same indexes, which pairs
        // ids[i] with done below.
        for (PendingRecord& pending : batch) records.push_back(std::move(pending.record));
        const BatchResult result = writer.writeBatch(records);

        lock.lock();
        ++writer.batchesWritten;
        writer.recordsWritten = result.written;
        lock.unlock();
        // Each sender is told its own outcome; none of them waits on a thread meanwhile.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const std::int64_t id = i < result.ids.size() ? result.ids[i].number : 0;
            batch[i].done(result.failure ? WriteOutcome{0, *result.failure} : WriteOutcome{id, {}});
        }
        // The wait at the top of the loop needs the lock held.
        lock.lock();
    }
}

}  // namespace

void startRecordWriter(RecordWriter& writer, BatchWrite writeBatch) {
    // Set before the thread starts, as the thread reads it without the lock.
    writer.writeBatch = std::move(writeBatch);
    writer.thread = std::thread(writeBatches, std::ref(writer));
}

void submitRecord(RecordWriter& writer, kit::Record record, RecordDone done) {
    const std::lock_guard<std::mutex> lock(writer.mutex);
    writer.queue.push_back({std::move(record), std::move(done)});
    writer.accepted.notify_one();
}

void stopRecordWriter(RecordWriter& writer) {
    {
        const std::lock_guard<std::mutex> lock(writer.mutex);
        writer.ending = true;
    }
    writer.accepted.notify_one();
    // The test lets a writer that was never started, or is already stopped, pass through.
    if (writer.thread.joinable()) writer.thread.join();
}

}  // namespace serve
