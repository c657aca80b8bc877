// Data entry's record modes over a store that reads its records back: Find (criteria typed
// into the blank fields, a query by example), Browse (the records found, one at a time, each
// changed or deleted only while it is still as shown) and the delete of the record shown.
#pragma once

#include "forms/form.h"
#include "kit/fill_keys.h"
#include "kit/fill_session.h"
#include "kit/records/record_store.h"

namespace kit {

enum class ModesEnd {
    Back,              // back to Enter mode, nothing pending
    KeysEnded,         // the piped keys ended with no change pending
    KeysEndedUnsaved,  // the piped keys ended while the record shown had changes not saved
};

// Shows the keys of the mode, from their one table, in a box (told on standard error when
// no terminal shows the form); false when the keys ended while it waited.
bool showModeKeys(const forms::Form& form, const FillSettings& settings, FillMode mode);

// Runs Find, then Browse over what it found, until Esc, F6 or the end of the keys bring the
// session back to Enter mode; without -o FILE it only says "Find needs -o FILE". The form's
// page is then the modes' own: the caller draws its record again.
ModesEnd runRecordModes(const forms::Form& form, RecordStore& store, const FillSettings& settings);

}  // namespace kit
