/*
 * Maps an output name to the function that makes the file, through one table whose rows also
 * supply the help and the list of extensions, so these cannot drift from what can be written. Each
 * writer takes the form and a flag and returns the bytes and an error in one struct. The PNG and
 * HTML writers paint the field colours first when the flag is set; the other two ignore it.
 */
#include "kit/export/export_formats.h"

#include <algorithm>
#include <vector>

#include "console/ascii.h"
#include "console/path_parts.h"
#include "kit/cli/command_line.h"
#include "kit/export/html_export.h"
#include "kit/export/painted_screen.h"
#include "kit/export/png_export.h"
#include "kit/export/screen_text.h"

namespace kit {

namespace {

// A failure to draw is passed on in error, so a caller must look there before it uses the bytes.
ExportContent pngFile(const forms::Form& form, bool withFields) {
    PngResult png = pngImage(withFields ? paintedScreen(form) : form.screen);
    return {std::move(png.png), std::move(png.error)};
}

ExportContent htmlFile(const forms::Form& form, bool withFields) {
    return {htmlPage(form, withFields ? paintedScreen(form) : form.screen, withFields), {}};
}

// Plain text has no colours, so the fields do not show.
ExportContent textFile(const forms::Form& form, bool) {
    return {plainScreenText(form.screen), {}};
}

ExportContent binaryFile(const forms::Form& form, bool) {
    return {std::string(form.screen.begin(), form.screen.end()), {}};
}

// Every format, in the order the help and the messages list them.
constexpr ExportFormat FORMATS[] = {
    {".png", "the screen as the PC display showed it, 640 x 400 pixels", pngFile},
    {".html", "a web page: the screen with an input over each field", htmlFile},
    {".txt", "the 25 lines of the screen as UTF-8 text", textFile},
    {".bin", "the 4000 bytes of the screen image as stored", binaryFile},
};

std::vector<std::string_view> extensions() {
    std::vector<std::string_view> names;
    for (const ExportFormat& format : FORMATS) names.push_back(format.extension);
    return names;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const ExportFormat* formatForOutput(std::string_view output) {
    const std::string_view extension = console::extensionOf(output);
    if (extension.empty()) return nullptr;
    for (const ExportFormat& format : FORMATS) {
        // The table's extensions are lower case, with their ".".
        if (console::equalIgnoringAsciiCase(format.extension.substr(1), extension)) return &format;
    }
    return nullptr;
}

std::string exportFormatList(std::string_view lastSeparator) {
    return joinedWords(extensions(), lastSeparator);
}

std::string exportFormatHelp() {
    // The first pass finds the longest extension, 5 characters for .html, so that the second can
    // give helpLine the same width for every row.
    std::size_t width = 0;
    for (const ExportFormat& format : FORMATS) width = std::max(width, format.extension.size());
    std::string lines;
    for (const ExportFormat& format : FORMATS) {
        lines += helpLine(format.extension, width, format.help);
    }
    return lines;
}

}  // namespace kit
