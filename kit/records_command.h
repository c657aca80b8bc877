// scrkit records: the records of a store read back, found by criteria, counted, or the
// changes kept of a database, as a table, JSON Lines or CSV.
#pragma once

namespace kit {

// Runs "scrkit records" with argv[0] "records"; returns the exit status.
int recordsCommand(int argc, char** argv);

}  // namespace kit
