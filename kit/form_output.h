// The files of a form that scrkit writes: an existing one found whatever the case of its
// letters and replaced in place, a new one named with the letters as given.
#pragma once

#include <string>
#include <string_view>

#include "console/dos_names.h"

namespace kit {

// A file of a form that a command is to write.
struct FormOutputFile {
    std::string shown;    // as messages name it: the directory as given, the last part as found
    std::string path;     // the POSIX path to write; empty when the name is refused
    std::string failure;  // "out/FORM.SCR: Path not found"; empty when the name is sound
    bool exists = false;  // a file of the name is there already
};

// The file a DOS name ("sub\FORM.DEF") gives for writing.
FormOutputFile formOutputFile(std::string_view dosName, console::FileUse use);

}  // namespace kit
