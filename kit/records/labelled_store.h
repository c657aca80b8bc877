// A store of labels read through a form with a field table: a table, JSON Lines or CSV file
// that holds one value a field, keyed by the labels, as an earlier version (or fill before
// the form had its field table) wrote it, shown in the shape of the form's values so that
// every value is read back under its own name.
#pragma once

#include "forms/form.h"
#include "kit/records/record.h"
#include "kit/records/record_store.h"

namespace kit {

// The record of a store of labels (one text a field) as the form's values: the parts a join
// puts together made one, each value as the form's rules keep it (a decimal with its places,
// a date in ISO 8601) where its type takes it, limits not applied, else the text as stored.
Record columnsOfLabelledRecord(const forms::Form& form, const Record& stored);

// Makes the open store of labels read back, find and count in the shape of the form's values:
// the query checked on each record so read. A change or delete names the record as so read; it
// is applied to the record stored only while that still reads so, the new record given by its
// fields' texts and checked by the one checker, and stored a text a label as a write stores
// it.
void presentByColumns(RecordStore& store, const forms::Form& form);

}  // namespace kit
