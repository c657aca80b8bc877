// The formats scrkit export writes, named by the output file's extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "forms/form.h"

namespace kit {

enum class ExportFormat { Png, Html, Text, Binary };

// The list shown in messages and help: ".png, .html, .txt, .bin".
inline constexpr std::string_view EXPORT_FORMAT_LIST = ".png, .html, .txt, .bin";

// The format that the extension of the output's last part names, in either case; none for
// another extension or none at all.
std::optional<ExportFormat> formatForOutput(std::string_view output);

struct ExportContent {
    std::string bytes;  // the whole file
    std::string error;  // why it could not be made; empty on success
};

// The file's content: the fields in field colours (and, on a page, as inputs) when
// withFields; .bin is always the image as stored and .txt has no colours.
ExportContent exportContent(const forms::Form& form, ExportFormat format, bool withFields);

}  // namespace kit
