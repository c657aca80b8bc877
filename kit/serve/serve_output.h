// Where the served records go: -o FILE opened before the server starts, as fill opens it,
// and the writer of each batch into it: one write and one flush for JSON Lines and CSV, one
// transaction for SQLite.
#pragma once

#include <string>

#include "forms/form.h"
#include "kit/records/record_store.h"
#include "kit/serve/record_writer.h"
#include "kit/serve/serve_options.h"

namespace serve {

// The open output of the server.
struct ServeOutput {
    kit::RecordStore records;
};

// Opens the output the options name for the form, for writing; returns why it cannot be
// used ("out.jsonl: Permission denied", "club.db: the database is read-only").
[[nodiscard]] kit::Failure openServeOutput(ServeOutput& output, const ServeOptions& options,
                                           const forms::Form& form);

// Writes a batch into the open output, all of it or none, and tells the output's count.
BatchWrite outputBatchWrite(ServeOutput& output);

// Closes the output; what was written is on the disk already.
void closeServeOutput(ServeOutput& output);

}  // namespace serve
