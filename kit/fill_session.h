// Data entry on a form: the keys that edit and move between fields, submitting a checked
// record, cancelling with Esc, one record or many.
#pragma once

#include "forms/form.h"
#include "kit/records/record_store.h"

namespace kit {

enum class FillEnd {
    Finished,            // the records were written; the session ended as asked
    Cancelled,           // Esc without --repeat: nothing written for the record
    KeysEnded,           // the piped keys ended while a record was changed and not yet submitted
    KeysEndedUnwritten,  // the piped keys ended while a record whose write failed was shown
    KeysEndedUnsaved,    // the piped keys ended while a record found had changes not saved
};

struct FillSettings {
    bool repeat = false;  // the form comes back with its defaults after each record
    // No terminal shows the form: each box's text and each refused character is also told
    // on standard error, as "scrkit: FORM: Name must be filled in.".
    bool reasonsToStandardError = false;
};

// Runs data entry on the console until the session ends; records go to the store as they
// are submitted.
FillEnd runFillSession(const forms::Form& form, RecordStore& store, const FillSettings& settings);

}  // namespace kit
