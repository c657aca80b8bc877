// A store of labels read through a form with a field table: a table, JSON Lines or CSV file
// that holds one value a field, keyed by the labels, as an earlier version (or fill before
// the form had its field table) wrote it, shown in the shape of the form's values so that
// every value is read back under its own name.
#pragma once

#include "forms/form.h"
#include "kit/records/record_store.h"

namespace kit {

// Makes the open store of labels read back, find and count in the shape of the form's
// values: the parts a join puts together made one, each value as the form keeps it where its
// type takes it (a decimal with its places, a date in ISO 8601), limits not applied, else the
// text as stored; the query checked on each record so read. A change or delete names the
// record as so read; it is applied to the record stored only while that still reads so, the
// new record given by its fields' texts, checked by the one checker and stored a text a label
// as a write stores it.
void presentByColumns(RecordStore& store, const forms::Form& form);

}  // namespace kit
