// scrkit's names of forms and their files: any name the system takes, "\" or "/" between
// directories, FORM.SCR and FORM.DEF found beside each other whatever the case of their
// ASCII letters.
#pragma once

#include <string>
#include <string_view>

#include "console/dos_names.h"

namespace kit {

// The rules scrkit resolves every form name by (kovrix and trellamo keep DOS names).
inline constexpr console::NameRules FORM_NAME_RULES = console::NameRules::System;

// The name of the form's screen image: "sub/FORM.SCR" for the base name "sub/FORM".
std::string imageFileName(std::string_view baseName);

// The name of the form's field definitions: "sub/FORM.DEF" for the base name "sub/FORM".
std::string fieldFileName(std::string_view baseName);

}  // namespace kit
