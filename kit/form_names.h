// scrkit's names of forms and their files: any name the system takes, "\" or "/" between
// directories, FORM.SCR and FORM.DEF found beside each other whatever the case of their
// ASCII letters; and whether an output would be one of a form's own files.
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

// Why output may not be written by a command on the form named formName: "that is the
// form's own image file" or "that is the form's own field file" when output is the same
// file as the form's .SCR or .DEF (the same device and inode, or the same name by the form
// rules, also for a .DEF not made yet); "" for any other file.
std::string ownFileRefusal(std::string_view formName, std::string_view output);

// When output is one of the form's own files, says so on standard error ("scrkit:
// FORM.DEF: that is the form's own field file") and returns true.
bool reportOwnFile(std::string_view formName, std::string_view output);

}  // namespace kit
