// Pages of found records for a store that can only read all of its records back in order
// (the files of record lines): the query checked on each record read.
#pragma once

#include <functional>

#include "kit/records/record_store.h"

namespace kit {

// The page of the records read that the query finds, as findRecords gives it; a page read
// backwards keeps at most page.limit records while the store is read.
[[nodiscard]] Failure findInRecordsRead(const std::function<Failure(const RecordVisitor&)>& read,
                                        const RecordQuery& query, const RecordPage& page,
                                        const RecordVisitor& visit);

}  // namespace kit
