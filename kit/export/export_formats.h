// The formats scrkit export writes, one row each in a table: the output file's extension
// names the format. A new format is one row of the table in export_formats.cpp and its writer.
#pragma once

#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

struct ExportContent {
    std::string bytes;  // the whole file
    std::string error;  // why it could not be made; empty on success
};

// One format of scrkit export.
struct ExportFormat {
    std::string_view extension;  // ".png", in lower case; the output's is matched in any case
    std::string_view help;       // what the file holds, for export's help
    // The file's content: the fields in field colours (and, on a page, as inputs) when
    // withFields; a format may leave them out (.bin is always the image as stored).
    ExportContent (*write)(const forms::Form& form, bool withFields);
};

// The format that the extension of the output's last part names, in either case; none for
// another extension or none at all.
const ExportFormat* formatForOutput(std::string_view output);

// The extensions, the last two joined by lastSeparator: ".png, .html, .txt, .bin" with ", ".
std::string exportFormatList(std::string_view lastSeparator);

// The help's lines of the formats: "  .png   the screen as ..." and so on.
std::string exportFormatHelp();

}  // namespace kit
