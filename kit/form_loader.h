// Finding and loading a form by its name: FORM, form.scr and sub\FORM.DEF all name the pair
// of files BaseName.SCR and BaseName.DEF, found whatever the case of their letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

struct FormRead {
    forms::Form form;
    // A file that cannot be read: "FORM.SCR: File not found"; the form is then unusable.
    std::string failure;
    std::vector<std::string> problems;  // check's lines: "FORM.DEF: record 3: length 0"
    std::vector<std::string> warnings;
    std::string imageFile;  // the .SCR's name as messages give it: "sub/FORM.SCR"
};

// The file name to show in messages for a name resolved to path: its directory part as
// given and the last part as found on disk (the name itself when path is empty).
std::string shownFileName(std::string_view name, std::string_view path);

// Reads the form the name gives: the .SCR (refused as the designer refuses it), and unless
// withFields is false the .DEF (a missing one gives no fields), checked. The fields of a
// sound .DEF are labelled from the screen.
FormRead readForm(std::string_view name, bool withFields = true);

// The form for a subcommand: after writing "scrkit: " and the failure or each problem line
// to standard error, nothing (the caller exits with status 1).
std::optional<forms::Form> loadSoundForm(std::string_view name, bool withFields = true);

// The form records are keyed into (fill, serve): a sound form with fields; a form without
// any is refused as loadSoundForm refuses ("FORM: the form has no fields; mark some with
// kovrix").
std::optional<forms::Form> loadFormToKeyInto(std::string_view name);

}  // namespace kit
