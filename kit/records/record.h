// A record on its way from where it was typed to a store: Unicode text. CP437 is only what
// the screen image holds (.SCR cells, .DEF defaults) and the field editor edits; a record is
// made from the editor's texts or from a decoded POST once, here, and no one converts it
// again before the store writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace kit {

// The error convention of kit/records: what can fail returns [[nodiscard]] Failure, empty
// when it did not fail, else why in plain words; errno only inside the POSIX wrappers.
using Failure = std::optional<std::string>;

// The name of a record's submission token: the served page's hidden input that carries it,
// and the column a database store keeps it in (no field may be named so).
inline constexpr std::string_view SUBMISSION_TOKEN_NAME = "submission_token";

// One value a field of the form, in field order: UTF-8 with its trailing blanks removed.
// A record posted from a served page also carries the page's submission token: a database
// store keeps one record of a token, so that a post sent again is not a second record.
struct Record {
    std::vector<std::string> values;
    std::string token = {};  // empty: none (typed in fill, posted by an older page)
};

// The labels of the form's fields in UTF-8, in field order: the keys, header cells and
// columns of its records.
std::vector<std::string> fieldLabels(const forms::Form& form);

// The record of texts typed as UTF-8 (a decoded POST): their trailing blanks removed.
Record recordOfUtf8(const std::vector<std::string>& texts);

// The record of the field editor's CP437 texts: each converted to UTF-8 once, its trailing
// blanks removed.
Record recordOfCp437(const std::vector<std::string>& texts);

}  // namespace kit
