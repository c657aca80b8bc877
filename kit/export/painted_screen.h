// The form's screen as the designer shows it: every field's cells in field colours.
#pragma once

#include "forms/form.h"

namespace kit {

// The screen with the cells of each field in their field colours (forms::fieldColours).
forms::Screen paintedScreen(const forms::Form& form);

}  // namespace kit
