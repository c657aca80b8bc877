/*
 * Drives the writer with a fake output that sleeps, numbers the records and can be told to fail.
 * Client threads block on a promise until the writer's thread reports their outcome, so a test can
 * compare what the senders heard with what the output stored. Both tests stop the writer before
 * reading its counts.
 */
#include "kit/serve/record_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>

namespace serve {
namespace {

// Hands the record to the writer and waits for what became of it.
WriteOutcome writeRecord(RecordWriter& writer, kit::Record record) {
    // The callback refers to this local promise; get() keeps the function from returning before
    // the outcome is set.
    std::promise<WriteOutcome> outcome;
    submitRecord(writer, std::move(record),
                 [&outcome](const WriteOutcome& told) { outcome.set_value(told); });
    return outcome.get_future().get();
}

// What the fake output stores and is told to refuse. It must outlive the writer's thread, which
// works on it by reference.
struct Batches {
    std::mutex mutex;
    int written = 0;                              // the records of the written batches
    std::vector<std::vector<std::string>> names;  // the first text of each record, batch by batch
    std::set<std::string> failing;                // a batch holding one of these fails
};

BatchWrite recording(Batches& batches) {
    return [&batches](std::span<const kit::Record> batch) -> BatchResult {
        // The delay gives the other clients time to queue up, which is what makes batches larger
        // than one record.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a flush to the disk
        const std::lock_guard<std::mutex> lock(batches.mutex);
        std::vector<std::string> names;
        bool fails = false;
        for (const kit::Record& record : batch) {
            names.push_back(record.values.at(0));
            fails = fails || batches.failing.contains(record.values.at(0));
        }
        // The fake refuses before it touches names or written, so a failed batch leaves the store
        // and its numbering as they were.
        if (fails) return {"disk full", batches.written, {}};
        batches.names.push_back(names);
        // The ids are the records' places in the store, as lines of a file.
        std::vector<kit::RecordId> ids;
        // The increment comes first, so the first record stored gets id 1, not 0, the value for no
        // identity.
        for (std::size_t i = 0; i < batch.size(); ++i) ids.push_back({++batches.written});
        return {std::nullopt, batches.written, ids};
    };
}

TEST(RecordWriter, WritesWhatArrivesMeanwhileAsOneBatchInOrder) {
    Batches batches;
    RecordWriter writer;
    startRecordWriter(writer, recording(batches));
    constexpr int CLIENTS = 24;
    std::vector<WriteOutcome> outcomes(CLIENTS);
    std::vector<std::thread> clients;
    for (int i = 0; i < CLIENTS; ++i) {
        clients.emplace_back([&, i] { outcomes[i] = writeRecord(writer, {{std::to_string(i)}}); });
    }
    for (std::thread& client : clients) client.join();
    // Stopping joins the thread, so batches and writer can be read below without their mutexes.
    stopRecordWriter(writer);

    std::vector<std::string> written;
    for (const auto& batch : batches.names)
        written.insert(written.end(), batch.begin(), batch.end());
    ASSERT_EQ(written.size(), static_cast<std::size_t>(CLIENTS));
    EXPECT_EQ(writer.recordsWritten, CLIENTS);
    EXPECT_EQ(writer.batchesWritten, static_cast<int>(batches.names.size()));
    // Twenty-four records must take fewer than 12 batches; one write per record would take 24.
    EXPECT_LT(batches.names.size(), static_cast<std::size_t>(CLIENTS) / 2);
    for (int i = 0; i < CLIENTS; ++i) {
        EXPECT_EQ(outcomes[i].failure, "");
        ASSERT_GE(outcomes[i].id, 1);
        // An id is a place counted from 1, so id - 1 indexes the flattened batches. This shows
        // that a sender was told the number of its own record, whatever order the threads ran in.
        EXPECT_EQ(written.at(static_cast<std::size_t>(outcomes[i].id - 1)), std::to_string(i));
    }
}

TEST(RecordWriter, FailedBatchFailsEachRecordCountsNone) {
    Batches batches;
    batches.failing = {"bad"};
    RecordWriter writer;
    startRecordWriter(writer, recording(batches));
    EXPECT_EQ(writeRecord(writer, {{"first"}}).id, 1);
    const WriteOutcome failed = writeRecord(writer, {{"bad"}});
    EXPECT_EQ(failed.id, 0);
    EXPECT_EQ(failed.failure, "disk full");
    // "next" gets 2, not 3, as the failed batch used up no number, and the writer goes on after a
    // failure.
    EXPECT_EQ(writeRecord(writer, {{"next"}}).id, 2);
    stopRecordWriter(writer);
    EXPECT_EQ(writer.recordsWritten, 2);
}

}  // namespace
}  // namespace serve
