// Data entry on a form: the keys that edit and move between fields, submitting a checked
// record, cancelling with Esc, one record or many.
#pragma once

#include "forms/form.h"
#include "kit/record_output.h"

namespace kit {

enum class FillEnd {
    Finished,   // the records were written; the session ended as asked
    Cancelled,  // Esc without --repeat: nothing written for the record
    KeysEnded,  // the piped keys ended while a record was changed and not yet submitted
};

// Runs data entry on the console until the session ends; records go to output as they are
// submitted. With repeat, the form comes back with its defaults after each record.
FillEnd runFillSession(const forms::Form& form, RecordOutput& output, bool repeat);

}  // namespace kit
