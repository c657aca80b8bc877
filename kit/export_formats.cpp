/*
 * Picks an export format from a file name and makes the bytes of that format. The two steps are
 * separate: formatForOutput looks only at the name, and exportContent takes its answer with the
 * form and returns bytes or an error text, writing no file itself.
 */
#include "kit/export_formats.h"

#include <algorithm>

#include "console/ascii.h"
#include "console/path_parts.h"
#include "kit/html_export.h"
#include "kit/painted_screen.h"
#include "kit/png_export.h"
#include "kit/screen_text.h"

namespace kit {

std::optional<ExportFormat> formatForOutput(std::string_view output) {
    // Only the last part of the path is searched, so a dot in a directory's name is not taken for
    // the start of an extension.
    const std::string_view lastPart = console::dosLastPart(output);
    const std::size_t dot = lastPart.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension(lastPart.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), console::lowerAscii);
    if (extension == "png") return ExportFormat::Png;
    if (extension == "html") return ExportFormat::Html;
    if (extension == "txt") return ExportFormat::Text;
    if (extension == "bin") return ExportFormat::Binary;
    return std::nullopt;
}

ExportContent exportContent(const forms::Form& form, ExportFormat format, bool withFields) {
    switch (format) {
        case ExportFormat::Png: {
            // The fields are painted only when asked for; otherwise the stored screen is used
            // unchanged.
            PngResult png = pngImage(withFields ? paintedScreen(form) : form.screen);
            return {std::move(png.png), std::move(png.error)};
        }
        case ExportFormat::Html:
            return {htmlPage(form, withFields ? paintedScreen(form) : form.screen, withFields), {}};
        case ExportFormat::Text:
            return {plainScreenText(form.screen), {}};
        case ExportFormat::Binary:
            return {std::string(form.screen.begin(), form.screen.end()), {}};
    }
    // Reached only by a value outside the enumeration, as each named format returns above.
    return {{}, "unknown format"};
}

}  // namespace kit
