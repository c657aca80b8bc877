// Where the served records go: -o FILE opened before the server starts, and the writer of
// each batch into it. JSON Lines and CSV go through fill's record file; an SQLite database
// plugs in here.
#pragma once

#include <string>

#include "forms/form.h"
#include "kit/record_output.h"
#include "kit/serve/record_writer.h"
#include "kit/serve/serve_options.h"

namespace serve {

// The open output of the server.
struct ServeOutput {
    OutputFormat format = OutputFormat::JsonLines;
    kit::RecordOutput records;  // JSON Lines or CSV
};

// Opens the output the options name for the form; returns "" or why it cannot be used
// ("out.jsonl: Permission denied").
std::string openServeOutput(ServeOutput& output, const ServeOptions& options,
                            const forms::Form& form);

// Writes a batch into the open output, all of it or none.
BatchWrite outputBatchWrite(ServeOutput& output, const forms::Form& form);

// Closes the output; what was written is on the disk already.
void closeServeOutput(ServeOutput& output);

}  // namespace serve
