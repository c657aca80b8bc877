// Group commit: one thread writes the records the server accepts, a batch at a time. A batch
// is every record accepted while the one before it was being written, in the order they were
// accepted, written together (one write and one flush, or one transaction); each client
// hears of its record only once its batch is written or has failed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace serve {

// One record: the CP437 text of each field, in field order.
using RecordTexts = std::vector<std::string>;

// Writes a whole batch or none of it; returns "" or why none of it was written, and puts
// the id the output gives each record of it into ids (0 where the output cannot tell). This
// is where an output plugs in: a file of JSON Lines or CSV, or a database.
using BatchWrite = std::function<std::string(const std::vector<RecordTexts>& batch,
                                             std::vector<std::int64_t>& ids)>;

// What became of a record handed to the writer.
struct WriteOutcome {
    std::int64_t id = 0;  // the record's id in the output: its row id, or its line in a file
    std::string failure;  // why it was not written; then id is 0
};

// A record waiting for its batch; lives on the stack of the thread that waits for it.
struct PendingRecord {
    RecordTexts texts;
    bool done = false;
    WriteOutcome outcome;
};

// The writer: its thread, the records waiting for the next batch, and its counts.
struct RecordWriter {
    BatchWrite writeBatch;
    std::mutex mutex;
    std::condition_variable accepted;  // a record joined the queue, or the writer is to end
    std::condition_variable written;   // a batch is done
    std::vector<PendingRecord*> queue;
    int recordsWritten = 0;
    int batchesWritten = 0;
    bool ending = false;
    std::thread thread;
};

// Starts the writer's thread; batches go to writeBatch.
void startRecordWriter(RecordWriter& writer, BatchWrite writeBatch);

// Hands a record to the writer and waits until its batch is written or has failed.
WriteOutcome writeRecord(RecordWriter& writer, RecordTexts texts);

// Writes what is queued, then ends the writer's thread.
void stopRecordWriter(RecordWriter& writer);

}  // namespace serve
