/*
 * Lists a form's faulty field defaults as messages, one for each field in which
 * forms::defaultFault finds a fault, in field order.
 */
#include "kit/default_notes.h"

#include "console/cp437.h"
#include "forms/definitions_check.h"

namespace kit {

std::vector<std::string> defaultNotes(const forms::Form& form) {
    std::vector<std::string> notes;
    for (const forms::Field& field : form.fields) {
        const forms::DefaultFault fault = forms::defaultFault(field.defaultValue, field.numeric);
        if (fault.kind == forms::DefaultFault::NONE) continue;
        // The label is converted from code page 437 so that it reads properly in a UTF-8 message.
        notes.push_back(form.name + ": " + console::cp437ToUtf8(field.label) + ": " +
                        forms::defaultFaultText(fault, field.defaultValue) +
                        "; the field starts empty");
    }
    return notes;
}

}  // namespace kit
