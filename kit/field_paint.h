// The screen of a form as the designer shows it: every field's cells in the field colours.
#pragma once

#include "kit/form.h"

namespace kit {

// The form's screen with the cells of each field (within its row) in the field colours.
Screen screenWithFields(const Form& form);

}  // namespace kit
