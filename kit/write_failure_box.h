// The failed-write box of data entry: the store's words, made to fit on the screen.
#pragma once

#include <string>
#include <string_view>

#include "kit/records/record_store.h"

namespace kit {

// "The record was not written: customers.db: database is locked.": a database named by its
// path, or by its last part when the path would take the box past the screen's edge; words
// still too long for the box (a constraint of the table with long names) cut short with
// "...".
std::string writeFailureBox(const RecordStore& store, std::string_view why);

}  // namespace kit
