// Group commit: one thread writes the records the server accepts, a batch at a time. A batch
// is every record accepted while the one before it was being written, in the order they were
// accepted, written together (one write and one flush, or one transaction); each record's
// sender is told of it, by a call on the writer's thread, once its batch is written or has
// failed. No thread waits for a record but the writer's own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kit/records/record.h"
#include "kit/records/record_store.h"

namespace serve {

// What a batch write tells: why none of it was written, if so, the records the output has
// taken since it was opened, this batch included when it was written, and the identity the
// output gave each record of it.
struct BatchResult {
    kit::Failure failure;
    int written = 0;
    std::vector<kit::RecordId> ids;
};

// Writes a whole batch or none of it. This is where an output plugs in: a record store.
using BatchWrite = std::function<BatchResult(std::span<const kit::Record> batch)>;

// What became of a record handed to the writer.
struct WriteOutcome {
    std::int64_t id = 0;  // the record's identity in the output (its line, its row id); 0
                          // where the output cannot tell, and when it was not written
    std::string failure;  // why it was not written
};

// Told, on the writer's thread, what became of a record; it must not block.
using RecordDone = std::function<void(const WriteOutcome& outcome)>;

// A record waiting for its batch.
struct PendingRecord {
    kit::Record record;
    RecordDone done;
};

// The writer: its thread, the records waiting for the next batch, and what the output told.
struct RecordWriter {
    BatchWrite writeBatch;
    std::mutex mutex;
    std::condition_variable accepted;  // a record joined the queue, or the writer is to end
    std::vector<PendingRecord> queue;
    int recordsWritten = 0;  // the output's count, as its last batch told it
    int batchesWritten = 0;
    bool ending = false;
    std::thread thread;
};

// Starts the writer's thread; batches go to writeBatch.
void startRecordWriter(RecordWriter& writer, BatchWrite writeBatch);

// Hands a record to the writer; done is called once its batch is written or has failed.
void submitRecord(RecordWriter& writer, kit::Record record, RecordDone done);

// Writes what is queued, then ends the writer's thread.
void stopRecordWriter(RecordWriter& writer);

}  // namespace serve
