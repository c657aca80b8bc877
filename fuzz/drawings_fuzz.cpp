// Random drawings and field tables through what scrkit make and scrkit define read. The
// input's first byte chooses the reader (modulo 5: text, ANSI art, binary text, XBin, the
// table of define) and, in its quotient's bit 0, --nearest; the second the options (bit 0
// --crop, bits 1-4 --fg, bits 4-7 --bg); the rest is the file.
// Checked: nothing crashes; a refusal and each further problem names the file, at most 50
// listed and a count of the rest, each with a line and column or neither; a screen read has
// no blink bit set, each warning names the file, and shown with colours and read back as a
// text drawing it is the same screen (character 0 as a blank); a text read without
// --nearest reads the same with it; the fields its runs of '_' give are sound when they are
// not refused. A table read without problems holds 1 to 20 sound records, which printed as
// JSON and as CSV and read back are the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/definitions_check.h"
#include "forms/field_record.h"
#include "fuzz/fuzz_support.h"
#include "kit/definitions_table.h"
#include "kit/drawings/ansi_art.h"
#include "kit/drawings/binary_text.h"
#include "kit/drawings/drawing_fields.h"
#include "kit/drawings/text_drawing.h"
#include "kit/drawings/xbin.h"
#include "kit/export/screen_text.h"
#include "kit/field_listing.h"

namespace {

constexpr std::string_view FILE_NAME = "fuzz.art";

using DrawingReader = kit::DrawingRead (*)(std::string_view, std::string_view,
                                           const kit::DrawingOptions&);

constexpr DrawingReader READERS[] = {kit::readTextDrawing, kit::readAnsiArt, kit::readBinaryText,
                                     kit::readXBin};
constexpr std::size_t TABLE_READER = 4;
// The problems a text lists before it counts the rest.
constexpr std::size_t MOST_PROBLEMS = 50;

bool namesTheFile(const std::string& line) {
    return line.starts_with(std::string(FILE_NAME) + ":");
}

void checkScreen(const kit::DrawingRead& read) {
    for (std::size_t at = 1; at < read.screen.size(); at += 2) FUZZ_CHECK(read.screen[at] < 0x80);
    for (const std::string& warning : read.warnings) FUZZ_CHECK(namesTheFile(warning));

    forms::Screen expected = read.screen;
    for (std::size_t at = 0; at < expected.size(); at += 2) {
        if (expected[at] == 0) expected[at] = ' ';
    }
    const std::string shown =
        kit::colouredScreenText(read.screen, console::ColourDepth::TrueColour);
    const kit::DrawingRead again = kit::readTextDrawing(shown, FILE_NAME, {});
    FUZZ_CHECK(!again.error);
    FUZZ_CHECK(again.screen == expected);

    const kit::DrawnFields fields = kit::fieldsFromDrawing(read.screen, '_', "FUZZ.DEF");
    if (fields.problems.empty()) {
        FUZZ_CHECK(!fields.records.empty() && fields.records.size() <= forms::MAX_FIELDS);
        const std::string content = forms::definitionsContent(fields.records);
        FUZZ_CHECK(forms::checkDefinitions(content, "FUZZ.DEF").problems.empty());
    }
}

// A refusal: the first problem and every further one name the file, with a place in the
// file or none; no more than the listed ones and the lines that count or end them.
void checkRefusal(const kit::DrawingRead& read) {
    FUZZ_CHECK(read.furtherErrors.size() <= MOST_PROBLEMS + 1);
    FUZZ_CHECK(namesTheFile(read.error->message));
    for (const kit::DrawingError& error : read.furtherErrors) {
        FUZZ_CHECK(namesTheFile(error.message));
        FUZZ_CHECK((error.line > 0) == (error.column > 0));
    }
}

// The records read back from the table that fields prints in one format.
std::string readBack(const std::string& table, kit::TableFormat format) {
    const kit::DefinitionsTable again =
        kit::readDefinitionsTable(table, "again", "FUZZ.DEF", format);
    FUZZ_CHECK(again.problems.empty());
    return forms::definitionsContent(again.records);
}

void checkTable(std::string_view bytes) {
    const kit::DefinitionsTable table = kit::readDefinitionsTable(bytes, "fuzz.csv", "FUZZ.DEF");
    for (const std::string& problem : table.problems) FUZZ_CHECK(problem.starts_with("fuzz.csv: "));
    if (!table.problems.empty()) return;
    FUZZ_CHECK(!table.records.empty() && table.records.size() <= forms::MAX_FIELDS);
    const std::string content = forms::definitionsContent(table.records);
    const forms::DefinitionsCheck check = forms::checkDefinitions(content, "FUZZ.DEF");
    FUZZ_CHECK(check.problems.empty());
    const std::vector<forms::Field> fields = forms::fieldsOf(check.records);
    FUZZ_CHECK(readBack(kit::fieldsJson(fields), kit::TableFormat::Json) == content);
    FUZZ_CHECK(readBack(kit::fieldsCsv(fields), kit::TableFormat::Csv) == content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t reader = data[0] % (TABLE_READER + 1);
    if (reader == TABLE_READER) {
        checkTable(file);
        return 0;
    }
    kit::DrawingOptions options;
    options.crop = (data[1] & 1) != 0;
    options.colours.foreground = (data[1] >> 1) & 15;
    options.colours.background = data[1] >> 4;
    options.nearest = (data[0] / (TABLE_READER + 1) & 1) != 0;
    const kit::DrawingRead read = READERS[reader](file, FILE_NAME, options);
    if (read.error) {
        checkRefusal(read);
        return 0;
    }
    checkScreen(read);
    if (reader == 0 && !options.nearest) {
        options.nearest = true;
        const kit::DrawingRead near = kit::readTextDrawing(file, FILE_NAME, options);
        FUZZ_CHECK(!near.error && near.screen == read.screen && near.warnings == read.warnings);
    }
    return 0;
}
