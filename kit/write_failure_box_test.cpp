/*
 * Checks the failed-write message for a SQLite store and a JSON Lines store. Stores are set up by
 * kind and path alone, without being opened, since the message is made from those and the reason
 * given.
 */
#include "kit/write_failure_box.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/popup_box.h"

namespace kit {
namespace {

// Returns the table's own entry, whose address the stores keep; an unknown name throws, so the
// test fails there instead of going on without a kind.
const RecordStoreKind& kindNamed(std::string_view name) {
    for (const RecordStoreKind& kind : storeKinds()) {
        if (kind.name == name) return kind;
    }
    throw std::runtime_error("no store kind " + std::string(name));
}

// The failed-write box names the database and stays on the screen, however long the path
// and SQLite's words.
TEST(WriteFailureBoxTest, NamesTheDatabaseInABoxThatFits) {
    // With this whole path the message would pass the screen's edge, so the last part of the path
    // is expected instead.
    const std::string longPath =
        "/a/directory/of/customers/with/a/long/name/far/beyond/the/box/customers.db";
    const std::pair<std::string, std::string> cases[] = {
        {"customers.db", "The record was not written: customers.db: database is locked."},
        {longPath, "The record was not written: customers.db: database is locked."},
    };
    for (const auto& [path, message] : cases) {
        RecordStore store;
        store.kind = &kindNamed("sqlite");
        store.path = path;
        EXPECT_EQ(writeFailureBox(store, "database is locked"), message);
        const std::string unique =
            writeFailureBox(store, "UNIQUE constraint failed: FORM.Customer number");
        // Even with the short name the full message has 89 characters; it is cut to 75, the dots
        // included, and comes out the same for both paths.
        EXPECT_EQ(unique,
                  "The record was not written: customers.db: UNIQUE constraint failed: FORM...");
        const console::BoxColumns box = console::placeBox(static_cast<int>(unique.size()));
        EXPECT_GE(box.left, 1);
        EXPECT_LE(box.right, 80);
    }
}

// A file's words name no file: the box says them alone.
TEST(WriteFailureBoxTest, GivesAFilesWordsAlone) {
    // The path is set here too, so its absence from the message comes from the store's kind.
    RecordStore store;
    store.kind = &kindNamed("jsonl");
    store.path = "out.jsonl";
    EXPECT_EQ(writeFailureBox(store, "No space left on device"),
              "The record was not written: No space left on device.");
}

}  // namespace
}  // namespace kit
