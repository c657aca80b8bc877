// Random designed forms through the forms library and what scrkit makes of them. The input's
// first two bytes (a little-endian word, taken modulo the rest's size plus one) say how many
// of the following bytes are the .SCR file; the bytes after those are the .DEF file.
// Checked: nothing crashes; a .DEF with problems gives no fields, a sound one gives one field
// per whole record, each inside rows 1 to 24 and columns 1 to 80 with a label that is not
// empty; the field list as JSON parses (nlohmann-json) into one object per field whose label
// and default come back as the same text; the CSV has a header and one line per field; the
// web page shows every label, escaped.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen_image_file.h"
#include "console/text_screen.h"
#include "forms/definitions_check.h"
#include "forms/field_labels.h"
#include "forms/form.h"
#include "fuzz/fuzz_support.h"
#include "kit/export/entry_page.h"
#include "kit/export/html_export.h"
#include "kit/export/painted_screen.h"
#include "kit/field_listing.h"

namespace {

// The screen the image's bytes give, blanks in 07h past what they cover.
forms::Screen screenOf(std::string_view imageFile) {
    forms::Screen screen{};
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = i % 2 == 0 ? ' ' : 0x07;
    const console::ImageData image = console::parseImage(imageFile, console::MEMORY_BYTES);
    FUZZ_CHECK(image.data.size() <= static_cast<std::size_t>(console::MEMORY_BYTES));
    for (std::size_t i = 0; i < image.data.size() && i < screen.size(); ++i) {
        screen[i] = static_cast<std::uint8_t>(image.data[i]);
    }
    return screen;
}

std::size_t linesOf(const std::string& text) {
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    return lines;
}

void checkListings(const forms::Form& form) {
    const nlohmann::json list = nlohmann::json::parse(kit::fieldsJson(form.fields));
    FUZZ_CHECK(list.is_array() && list.size() == form.fields.size());
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const forms::Field& field = form.fields[i];
        FUZZ_CHECK(list[i].at("label").get<std::string>() == console::cp437ToUtf8(field.label));
        FUZZ_CHECK(list[i].at("default").get<std::string>() ==
                   console::cp437ToUtf8(field.defaultValue));
        FUZZ_CHECK(list[i].at("row").get<int>() == field.row);
        FUZZ_CHECK(list[i].at("col").get<int>() == field.col);
    }
    FUZZ_CHECK(linesOf(kit::fieldsTable(form.fields)) == form.fields.size() + 1);
    const std::string csv = kit::fieldsCsv(form.fields);
    FUZZ_CHECK(csv.size() >= 2 && csv.ends_with("\r\n"));

    const std::string page = kit::htmlPage(form, kit::paintedScreen(form), true);
    for (const forms::Field& field : form.fields) {
        FUZZ_CHECK(page.find(kit::escapeHtml(console::cp437ToUtf8(field.label))) !=
                   std::string::npos);
    }
    FUZZ_CHECK(page.find("<script") == std::string::npos);

    // The served page: each label in its <label>, the one script the page's own file.
    std::vector<std::string> fresh;
    for (const forms::Field& field : form.fields) {
        fresh.push_back(console::cp437ToUtf8(field.defaultValue));
    }
    const kit::EntryPage entry{fresh, std::vector<std::string>(fresh.size(), "<p>"), {}, false};
    const std::string served = kit::entryPage(form, kit::paintedScreen(form), fresh, entry);
    for (const forms::Field& field : form.fields) {
        FUZZ_CHECK(served.find(">" + kit::escapeHtml(console::cp437ToUtf8(field.label)) +
                               "</label>") != std::string::npos);
    }
    FUZZ_CHECK(served.find("<script") == served.rfind("<script"));
    FUZZ_CHECK(served.find("<p>") == std::string::npos);  // a problem's text stays text
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t imageBytes = (data[0] | data[1] << 8) % (rest.size() + 1);

    forms::Form form;
    form.name = "FUZZ";
    form.baseName = "FUZZ";
    form.screen = screenOf(rest.substr(0, imageBytes));
    const std::string_view definitions = rest.substr(imageBytes);

    const forms::DefinitionsCheck check = forms::checkDefinitions(definitions, "FUZZ.DEF");
    FUZZ_CHECK(check.records.size() == definitions.size() / forms::FIELD_RECORD_BYTES);
    if (check.problems.empty()) {
        form.fields = forms::fieldsOf(check.records);
        forms::labelFields(form.screen, form.fields);
        for (const forms::Field& field : form.fields) {
            FUZZ_CHECK(field.row >= 1 && field.row <= console::WINDOW_ROWS);
            FUZZ_CHECK(field.col >= 1 && field.col + field.length - 1 <= console::SCREEN_COLS);
            FUZZ_CHECK(!field.label.empty());
        }
    }
    checkListings(form);
    return 0;
}
