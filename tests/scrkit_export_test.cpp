// scrkit export as a whole program: the example form and small fixtures written to every
// format; the PNG decoded, the page loaded and photographed in a headless browser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/cga_palette.h"
#include "forms/field_colours.h"
#include "tests/support/definition_fields.h"
#include "tests/support/headless_browser.h"
#include "tests/support/png_image.h"
#include "tests/support/process_run.h"
#include "tests/support/save_interrupted.h"
#include "tests/support/screen_bytes.h"

namespace {

namespace fs = std::filesystem;
using testsupport::definitionsFile;
using testsupport::fieldsOf;
using testsupport::FieldTraits;
using testsupport::readFileBytes;
using testsupport::RgbPixel;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

// Size of a character cell in the exported PNG: 80 columns of 8 pixels and 25 rows of 16 give the
// 640 by 400 that expectPngColours demands.
constexpr int CELL_WIDTH_PX = 8;
constexpr int CELL_HEIGHT_PX = 16;

// Runs scrkit with empty standard input, a limit of 20 seconds and the given directory to work in,
// so the tests can pass bare file names and look for the results there.
RunResult runScrkit(const fs::path& directory, std::vector<std::string> arguments) {
    return testsupport::runProgram(
        {SCRKIT_PATH, std::move(arguments), {}, directory, std::chrono::seconds(20)});
}

// What a test expects of a form. The image is kept without its 7-byte file header, so offsets
// start at the first cell; an empty field list stands for a form without a .DEF.
struct FormFiles {
    std::string screen;  // the 4000 bytes of the image
    std::vector<FieldTraits> fields;
};

// The example form (FORM.SCR and FORM.DEF) copied into the directory.
FormFiles copyExampleForm(const fs::path& directory) {
    const auto image = readFileBytes(fs::path(EXAMPLE_FORM_DIR) / "FORM.SCR");
    const auto definitions = readFileBytes(fs::path(EXAMPLE_FORM_DIR) / "FORM.DEF");
    // The size check guarantees a full 4000 bytes after the header. On failure the result is empty
    // and no test failure is raised here, so a caller has to notice it, as the tests that assert
    // form.fields is not empty do.
    if (!image || !definitions || image->size() < 7 + 4000) return {};
    writeFileBytes(directory / "FORM.SCR", *image);
    writeFileBytes(directory / "FORM.DEF", *definitions);
    return {image->substr(7, 4000), fieldsOf(*definitions)};
}

// The reverse of copyExampleForm: puts the file header back in front of the screen bytes and
// encodes the fields as records.
void writeForm(const fs::path& directory, const std::string& baseName, const FormFiles& form) {
    writeFileBytes(directory / (baseName + ".SCR"), testsupport::imageFile(form.screen));
    if (!form.fields.empty()) {  // an empty .DEF is unsound; a missing one means no fields
        writeFileBytes(directory / (baseName + ".DEF"), definitionsFile(form.fields));
    }
}

// Finds the field covering a cell, or nullptr. The right end is exclusive: a field at column 10 of
// length 6 covers columns 10 to 15, not 16. The pointer leads into the caller's vector and is good
// only as long as that vector is unchanged.
const FieldTraits* fieldAt(const std::vector<FieldTraits>& fields, int row, int col) {
    for (const FieldTraits& field : fields) {
        if (field.row == row && col >= field.col && col < field.col + field.length) return &field;
    }
    return nullptr;
}

// Rows and columns count from 1, and a row takes 160 bytes, a character and an attribute for each
// of 80 cells. Row 2, column 5 is thus at 160 + 8 = 168, its attribute at 169. The unsigned result
// lets codes above 7Fh, such as DBh, compare equal to their constants.
std::uint8_t characterAt(const std::string& screen, int row, int col) {
    return static_cast<std::uint8_t>(
        screen[static_cast<std::size_t>(160 * (row - 1) + 2 * (col - 1))]);
}

// The attribute a cell is shown in: field colours on a field's cells when fields are shown.
std::uint8_t shownAttribute(const FormFiles& form, int row, int col, bool withFields) {
    const auto stored = static_cast<std::uint8_t>(
        form.screen[static_cast<std::size_t>(160 * (row - 1) + 2 * (col - 1) + 1)]);
    // The expected field colours come from forms::fieldColours itself, so these tests check that
    // the export applies that mapping to the right cells, not that the mapping's values are right.
    return withFields && fieldAt(form.fields, row, col) != nullptr ? forms::fieldColours(stored)
                                                                   : stored;
}

// The number indexes the palette unchecked, so it must be 0 to 15; expectPngColours masks it out
// of an attribute first.
RgbPixel paletteColour(int number) {
    const console::Rgb& colour = console::CGA_PALETTE[number];
    return {colour.red, colour.green, colour.blue};
}

// A cell whose glyph leaves its centre in the background colour, or fills it.
bool isBlankGlyph(std::uint8_t character) {
    // The underscore belongs here because its stroke lies at the foot of the cell, away from the
    // pixel that pngCellCentre reads.
    return character == 0x00 || character == 0x20 || character == 0xFF || character == '_';
}

// Cell (1, 1) is read at pixel (4, 8), and cell (2, 17) at (8 * 16 + 4, 16 + 8) = (132, 24). One
// pixel is enough, since only cells of a single colour at the centre are compared.
RgbPixel pngCellCentre(const testsupport::RgbImage& image, int row, int col) {
    return image.at(CELL_WIDTH_PX * (col - 1) + CELL_WIDTH_PX / 2,
                    CELL_HEIGHT_PX * (row - 1) + CELL_HEIGHT_PX / 2);
}

// Exports and decodes the result. The output name must be the last argument, because that is the
// file read back. A bad exit status or any error text is recorded as a failure but does not stop
// the test; callers assert on the returned optional before using it.
std::optional<testsupport::RgbImage> exportPng(const fs::path& directory,
                                               std::vector<std::string> arguments) {
    // The arguments are copied, not moved, since back() is still needed below.
    const RunResult run = runScrkit(directory, arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto bytes = readFileBytes(directory / arguments.back());
    if (!bytes) return std::nullopt;
    return testsupport::decodePng(*bytes);
}

// Every blank cell shows its background and every full block its foreground, in the
// palette's colours, with the fields in field colours unless --no-fields.
void expectPngColours(const FormFiles& form, const testsupport::RgbImage& image, bool withFields) {
    // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    int checked = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const std::uint8_t character = characterAt(form.screen, row, col);
            const std::uint8_t attribute = shownAttribute(form, row, col, withFields);
            // Stays -1 for glyphs whose centre pixel depends on their shape, and those cells are
            // skipped. With attribute 1Eh a blank expects background 1 and a full block foreground
            // 14. The mask of 7 drops the blink bit, so 8Fh expects background 0.
            int colour = -1;
            if (isBlankGlyph(character)) colour = (attribute >> 4) & 7;
            if (character == 0xDB) colour = attribute & 15;
            if (colour < 0) continue;
            ++checked;
            ASSERT_EQ(pngCellCentre(image, row, col), paletteColour(colour))
                << "row " << row << ", column " << col;
        }
    }
    // Without a minimum, a form with hardly a blank or full block would pass with almost nothing
    // compared.
    EXPECT_GT(checked, 100);
}

TEST(ScrkitExport, PngOfTheExampleShowsCellsInPaletteColours) {
    ScratchDirectory scratch;
    const FormFiles form = copyExampleForm(scratch.path);
    // Stops here if the example could not be copied; with no fields the two exports below would
    // also have nothing to tell them apart.
    ASSERT_FALSE(form.fields.empty());

    const auto withFields = exportPng(scratch.path, {"export", "FORM", "FORM.png"});
    ASSERT_TRUE(withFields);
    expectPngColours(form, *withFields, true);

    // Also covers a form named in lower case with its extension, though the file is FORM.SCR, and
    // an output extension in capitals.
    const auto bare = exportPng(scratch.path, {"export", "--no-fields", "form.scr", "BARE.PNG"});
    ASSERT_TRUE(bare);
    expectPngColours(form, *bare, false);
}

// Full blocks in all 16 colours, blanks on all 16 background nibbles (the upper 8 blinking,
// which is not shown), and a field over blanks.
FormFiles paletteForm() {
    FormFiles form{testsupport::filledScreen(' ', 0x07), {{3, 10, 6, false, false, ""}}};
    // Colour n stands in column 1 + 2n, so the 16 samples fill the odd columns 1 to 31 and an
    // ordinary blank separates each from the next.
    for (int colour = 0; colour < 16; ++colour) {
        testsupport::putText(form.screen, 1, 1 + 2 * colour, "\xDB",
                             static_cast<std::uint8_t>(colour));
        // The foreground is 15 throughout, so a blank painted in its foreground colour by mistake
        // shows up as white on the other backgrounds.
        testsupport::putText(form.screen, 2, 1 + 2 * colour, " ",
                             static_cast<std::uint8_t>(colour << 4 | 0x0F));
    }
    // The blanks after the colon run under the field's columns 10 to 15 and beyond them, so both
    // field colours and plain 1Eh background are compared in this row.
    testsupport::putText(form.screen, 3, 1, "Field :            ", 0x1E);
    return form;
}

TEST(ScrkitExport, PngShowsEveryColourAndNoBlink) {
    ScratchDirectory scratch;
    const FormFiles form = paletteForm();
    writeForm(scratch.path, "PAL", form);

    const auto image = exportPng(scratch.path, {"export", "PAL", "PAL.png"});
    ASSERT_TRUE(image);
    expectPngColours(form, *image, true);
    // Column 17 is 1 + 2 * 8, the first sample with the blink bit set. The colour is written out
    // here so that the check does not rest on the mask in expectPngColours.
    EXPECT_EQ(pngCellCentre(*image, 2, 17), paletteColour(0));  // 8Fh: black, not dark grey
}

// The text export gives characters as UTF-8 and the binary export the bare 4000 bytes without the
// file header. The field's default value "abc" must appear in neither: both hold the screen alone.
TEST(ScrkitExport, TextAndBinaryHoldTheScreenExactly) {
    ScratchDirectory scratch;
    FormFiles form{testsupport::filledScreen(' ', 0x07), {{2, 5, 3, false, false, "abc"}}};
    // The length is given because the literal contains a zero byte, which would otherwise end the
    // string after two characters. In the text that byte becomes a space.
    testsupport::putText(form.screen, 1, 1, std::string("\x01\x7F\x00Z", 4), 0x9F);
    testsupport::putText(form.screen, 2, 1, "\xC9\xCD\xBB \xB0\xDB", 0x17);
    testsupport::putText(form.screen, 25, 78, "<&>", 0x70);
    writeForm(scratch.path, "T", form);

    ASSERT_EQ(runScrkit(scratch.path, {"export", "T", "t.txt"}).exitStatus, 0);
    ASSERT_EQ(runScrkit(scratch.path, {"export", "T", "t.BIN"}).exitStatus, 0);

    // Blanks at the end of a row are dropped while inner ones stay, so row 1 ends right after its
    // Z and rows 3 to 24 are empty lines.
    std::string expected = "\u263A\u2302 Z\n\u2554\u2550\u2557 \u2591\u2588\n";
    for (int row = 3; row <= 24; ++row) expected += "\n";
    // Leading blanks are kept: the text starts in column 78 after 77 spaces. The characters <, &
    // and > come out as they are, with no HTML escaping.
    expected += std::string(77, ' ') + "<&>\n";
    EXPECT_EQ(readFileBytes(scratch.path / "t.txt"), expected);
    EXPECT_EQ(readFileBytes(scratch.path / "t.BIN"), form.screen);
}

TEST(ScrkitExport, RefusalsLeaveTheOutputAsItWas) {
    ScratchDirectory scratch;
    writeForm(scratch.path, "OK", {testsupport::filledScreen(' ', 0x07), {}});
    // A field of length 0 makes the .DEF unsound, which export has to report as a fault in record
    // 1.
    writeForm(scratch.path, "BAD",
              {testsupport::filledScreen(' ', 0x07), {{1, 1, 0, false, false, ""}}});
    writeFileBytes(scratch.path / "old.txt", "old");
    // Status 2 goes with a wrong command line, status 1 with a file that cannot be read or
    // written. Most cases name the existing old.txt as output, so that a premature overwrite would
    // show.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string errorPart;
    } cases[] = {
        {{"export", "OK", "out.jpeg"},
         2,
         "unknown format; the formats are .png, .html, .txt, .bin"},
        {{"export", "OK", "old"}, 2, "old: unknown format"},
        {{"export", "OK"}, 2, "missing operand"},
        {{"export", "--colour", "OK", "old.txt"}, 2, "unknown option --colour"},
        {{"export", "BAD", "old.txt"}, 1, "record 1"},
        {{"export", "MISSING", "old.txt"}, 1, "File not found"},
        {{"export", "OK", "nodir/x.txt"}, 1, "scrkit: nodir/x.txt: Path not found\n"},
    };
    // Taken after all the fixtures are written and compared after each run, so a changed file, a
    // new output or a leftover temporary file fails the case that caused it.
    const auto before = testsupport::directoryContents(scratch.path);
    for (const auto& c : cases) {
        const RunResult run = runScrkit(scratch.path, c.arguments);
        EXPECT_EQ(run.exitStatus, c.status) << c.arguments.back();
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(testsupport::directoryContents(scratch.path), before) << c.arguments.back();
    }
    // --no-fields does not read the unsound .DEF.
    EXPECT_EQ(runScrkit(scratch.path, {"export", "--no-fields", "bad", "old.txt"}).exitStatus, 0);
    // The screen is blank, so each of its 25 rows shrinks to a bare newline. The successful export
    // also shows that old.txt could be replaced all along.
    EXPECT_EQ(readFileBytes(scratch.path / "old.txt"), std::string(25, '\n'));
}

// A signal that ends export while it writes (strace holds its fsync) removes the temporary
// file and ends with 128 + the signal, the old output kept.
TEST(ScrkitExport, EndingSignalRemovesTheTemporaryFile) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    ScratchDirectory scratch;
    writeForm(scratch.path, "OK", {testsupport::filledScreen(' ', 0x07), {}});
    writeFileBytes(scratch.path / "old.txt", "old");
    const RunResult run =
        testsupport::endWhileSaving(SCRKIT_PATH, "export OK old.txt", scratch.path, "old");
    // 143 is 128 + 15, the number of SIGTERM.
    EXPECT_EQ(run.out, "status 143\n") << run.err;
    EXPECT_EQ(readFileBytes(scratch.path / "old.txt"), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so the names are sorted before the comparison. The
    // exact list is what proves that no temporary file stays behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"OK.SCR", "old.txt"}));
}

TEST(ScrkitExport, HelpNamesEveryFormat) {
    ScratchDirectory scratch;
    const RunResult run = runScrkit(scratch.path, {"export", "--help"});
    EXPECT_EQ(run.exitStatus, 0);
    // The output formats and the option are looked for as plain substrings, so the help may be
    // reworded freely as long as it names them.
    for (const char* format : {".png", ".html", ".txt", ".bin", "--no-fields"}) {
        EXPECT_NE(run.out.find(format), std::string::npos) << format;
    }
}

// --- The page in a browser ---

// Added to a copy of the page: lists the rectangle of every cell and every input, with the
// input's attributes, in a <pre id="probe">. Texts are percent-encoded behind a "v".
constexpr std::string_view PROBE_SCRIPT = R"(<script>
(() => {
  const v = (text) => 'v' + encodeURIComponent(text === null ? '' : text);
  const lines = [];
  const pre = document.querySelector('pre');
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let row = 1, col = 1, node;
  while ((node = walker.nextNode())) {
    const box = node.parentElement.getBoundingClientRect();
    for (let i = 0; i < node.data.length; ++i) {
      if (node.data[i] === '\n') { ++row; col = 1; continue; }
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const r = range.getBoundingClientRect();
      lines.push(['cell', row, col, r.left, box.top, r.right, box.bottom].join(' '));
      ++col;
    }
  }
  for (const input of document.querySelectorAll('form input')) {
    const r = input.getBoundingClientRect();
    const value = input.value;
    let rejectsLetters = 0, takesNumber = 0;
    if (input.hasAttribute('pattern')) {
      input.value = 'x1';
      rejectsLetters = input.validity.patternMismatch ? 1 : 0;
      input.value = '-12.50';
      takesNumber = input.validity.patternMismatch ? 0 : 1;
      input.value = value;
    }
    lines.push(['input', r.left, r.top, r.right, r.bottom, v(input.getAttribute('name')),
                v(input.getAttribute('aria-label')), v(input.getAttribute('maxlength')),
                v(input.getAttribute('size')), v(value), input.required ? 1 : 0,
                v(input.getAttribute('inputmode')), rejectsLetters, takesNumber].join(' '));
  }
  lines.push('images ' + document.images.length + ' ' + document.scripts.length);
  const out = document.createElement('pre');
  out.id = 'probe';
  out.textContent = lines.join('\n');
  document.body.appendChild(out);
})();
</script>
)";

// Edges in CSS pixels, as the browser's getBoundingClientRect gives them. For a cell, left and
// right come from the character itself but top and bottom from the element around it.
struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One input as the probe saw it. A missing attribute and an empty one both arrive as "". The last
// two flags come from trying "x1" and "-12.50" against the input's pattern, and stay false when it
// has none.
struct PageInput {
    Rect rect;
    std::string name, ariaLabel, maxLength, size, value, inputMode;
    bool required = false, rejectsLetters = false, takesNumber = false;
};

// Cells are keyed by row and column, both from 1. The counts start at -1 so that a probe that did
// not run cannot pass for a page with 0 images.
struct PageProbe {
    std::map<std::pair<int, int>, Rect> cells;
    std::vector<PageInput> inputs;
    int images = -1, scripts = -1;
};

// The leading "v" keeps an empty text from vanishing when the line is split at blanks: "v" gives
// "" and "vA%20B" gives "A B". The decoded bytes are UTF-8.
std::string percentDecoded(const std::string& word) {
    std::string text;
    for (std::size_t i = 1; i < word.size(); ++i) {  // after the "v"
        if (word[i] == '%' && i + 2 < word.size()) {
            text += static_cast<char>(std::stoi(word.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += word[i];
        }
    }
    return text;
}

// Reads the probe's lines back out of the dumped page. Percent-encoding leaves no <, > or & in the
// texts, so the dump holds them unaltered and the next closing tag is the probe's own.
PageProbe parseProbe(const std::string& dom) {
    PageProbe probe;
    // The first match has to be the probe's output, so PROBE_SCRIPT, which precedes it in the
    // page, must not contain this tag literally; it sets the id by assignment instead.
    const std::size_t start = dom.find("<pre id=\"probe\">");
    const std::size_t end = dom.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos) return probe;
    // 16 is the length of the opening tag searched for above.
    std::istringstream lines(dom.substr(start + 16, end - start - 16));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "cell") {
            int row = 0, col = 0;
            Rect rect;
            words >> row >> col >> rect.left >> rect.top >> rect.right >> rect.bottom;
            probe.cells[{row, col}] = rect;
        } else if (kind == "input") {
            PageInput input;
            std::string name, aria, maxLength, size, value, mode;
            int required = 0, rejects = 0, takes = 0;
            // The words are told apart by position alone, so this order must match the one in
            // which PROBE_SCRIPT joins them; a value added there has to be added here in the same
            // place.
            words >> input.rect.left >> input.rect.top >> input.rect.right >> input.rect.bottom >>
                name >> aria >> maxLength >> size >> value >> required >> mode >> rejects >> takes;
            input.name = percentDecoded(name);
            input.ariaLabel = percentDecoded(aria);
            input.maxLength = percentDecoded(maxLength);
            input.size = percentDecoded(size);
            input.value = percentDecoded(value);
            input.inputMode = percentDecoded(mode);
            input.required = required != 0;
            input.rejectsLetters = rejects != 0;
            input.takesNumber = takes != 0;
            probe.inputs.push_back(input);
        } else if (kind == "images") {
            words >> probe.images >> probe.scripts;
        }
    }
    return probe;
}

// Exports the form to NAME.html and loads a copy with the probe added in the browser.
PageProbe probePage(const std::string& browser, const fs::path& directory,
                    const std::string& form) {
    const RunResult run = runScrkit(directory, {"export", form, form + ".html"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::string page = readFileBytes(directory / (form + ".html")).value_or("");
    // The script goes in just before the last closing body tag, so the grid and the inputs already
    // exist when it runs.
    const std::size_t bodyEnd = page.rfind("</body>");
    // No failure is recorded here; the empty probe makes the callers' checks on the number of
    // cells or inputs fail.
    if (bodyEnd == std::string::npos) return {};
    page.insert(bodyEnd, PROBE_SCRIPT);
    // The copy leaves the exported page itself without the probe, which
    // PageScreenshotMatchesThePngColours relies on when it photographs FORM.html.
    writeFileBytes(directory / "probe.html", page);
    const RunResult dom =
        testsupport::dumpDom(browser, directory / "probe.html", directory / "profile");
    EXPECT_EQ(dom.exitStatus, 0) << dom.err;
    return parseProbe(dom.out);
}

// Largest difference allowed at each edge, since a browser may place text at fractions of a pixel.
constexpr double TOLERANCE_PX = 0.5;

::testing::AssertionResult sameRect(const Rect& seen, const Rect& wanted) {
    if (std::abs(seen.left - wanted.left) <= TOLERANCE_PX &&
        std::abs(seen.right - wanted.right) <= TOLERANCE_PX &&
        std::abs(seen.top - wanted.top) <= TOLERANCE_PX &&
        std::abs(seen.bottom - wanted.bottom) <= TOLERANCE_PX) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << seen.left << "," << seen.top << ")-(" << seen.right << "," << seen.bottom
           << ") instead of (" << wanted.left << "," << wanted.top << ")-(" << wanted.right << ","
           << wanted.bottom << ")";
}

// Every cell of the page stands in its column and row of one grid.
void expectCellGrid(const PageProbe& probe) {
    // 25 rows of 80 cells. The count also shows that the page keeps the blanks at row ends, and it
    // comes first because at() below throws for a missing cell.
    ASSERT_EQ(probe.cells.size(), 2000u);
    const Rect first = probe.cells.at({1, 1});
    // Averaged over the whole first row, so rounding in one character's width hardly matters when
    // it is multiplied by up to 80.
    const double width = (probe.cells.at({1, 80}).right - first.left) / 80;
    const double height = first.bottom - first.top;
    // Without these minimums, a page whose cells had all collapsed onto one point would match its
    // own grid.
    ASSERT_GT(width, 4.0);
    ASSERT_GT(height, 8.0);
    for (const auto& [place, rect] : probe.cells) {
        // Each place is computed from the first cell, not from its neighbour, so small errors do
        // not add up. With a width of 8, column 3 runs from 16 to 24 pixels right of the first
        // cell's left edge.
        const Rect wanted{first.left + width * (place.second - 1),
                          first.top + height * (place.first - 1), first.left + width * place.second,
                          first.top + height * place.first};
        ASSERT_TRUE(sameRect(rect, wanted)) << "row " << place.first << ", column " << place.second;
    }
}

// Each field's input covers exactly its cells and carries its properties.
void expectInputs(const PageProbe& probe, const std::vector<FieldTraits>& fields) {
    // Inputs are matched to fields by position, so the page must list them in the order of the
    // records. Stopping on a different count also keeps an empty probe from reaching the lookups
    // below.
    ASSERT_EQ(probe.inputs.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldTraits& field = fields[i];
        const PageInput& input = probe.inputs[i];
        SCOPED_TRACE("field " + std::to_string(i + 1));
        const Rect firstCell = probe.cells.at({field.row, field.col});
        // The last cell is included: a field at column 30 of length 30 ends at column 59.
        const Rect lastCell = probe.cells.at({field.row, field.col + field.length - 1});
        EXPECT_TRUE(
            sameRect(input.rect, {firstCell.left, firstCell.top, lastCell.right, lastCell.bottom}));
        EXPECT_EQ(input.maxLength, std::to_string(field.length));
        EXPECT_EQ(input.size, std::to_string(field.length));
        EXPECT_EQ(input.value, field.defaultValue);
        EXPECT_EQ(input.required, field.necessary);
        // A field that is not numeric must have no inputmode, which the probe reports as "". It
        // must have no pattern that passes the two trials either, so both flags below are expected
        // to be false.
        EXPECT_EQ(input.inputMode, field.numeric ? "decimal" : "");
        EXPECT_EQ(input.rejectsLetters, field.numeric);
        EXPECT_EQ(input.takesNumber, field.numeric);
        EXPECT_FALSE(input.name.empty());
        EXPECT_EQ(input.ariaLabel, input.name);
    }
}

TEST(ScrkitExport, PageInputsCoverTheirFieldsInABrowser) {
    const auto browser = testsupport::chromiumPath();
    if (!browser) GTEST_SKIP() << "chromium is not installed";
    ScratchDirectory scratch;
    const FormFiles form = copyExampleForm(scratch.path);
    ASSERT_FALSE(form.fields.empty());

    const PageProbe probe = probePage(*browser, scratch.path, "FORM");

    expectCellGrid(probe);
    expectInputs(probe, form.fields);
    ASSERT_FALSE(probe.inputs.empty());
    // The name is taken from the label on the screen, not from the .DEF record.
    EXPECT_EQ(probe.inputs[0].name, "Customer number");
    EXPECT_EQ(probe.images, 0);
    EXPECT_EQ(probe.scripts, 1);  // the probe's own
}

TEST(ScrkitExport, PageShowsFileTextAsTextInABrowser) {
    const auto browser = testsupport::chromiumPath();
    if (!browser) GTEST_SKIP() << "chromium is not installed";
    ScratchDirectory scratch;
    // Unescaped, this would close the value attribute and its tag and add an image, which the
    // probe would count. Its 30 characters exactly fill the first field, so the value is expected
    // back whole.
    const std::string injected = "\"><img src=x onerror=alert(1)>";
    FormFiles form{testsupport::filledScreen(' ', 0x17),
                   {{2, 30, 30, false, true, injected}, {4, 30, 5, true, false, "1&2<3"}}};
    // Each label ends in a blank and a colon, which the expected input names below leave out;
    // quotes, & and tags in it must survive as text.
    testsupport::putText(form.screen, 2, 3, "Say \"hi\" & <b> now :", 0x1F);
    testsupport::putText(form.screen, 4, 3, "Amount, '<i>' :", 0x1F);
    writeForm(scratch.path, "ESC", form);

    const PageProbe probe = probePage(*browser, scratch.path, "ESC");

    expectInputs(probe, form.fields);
    // Repeated because the same assertion inside expectInputs leaves only that function, and the
    // lines below index both inputs.
    ASSERT_EQ(probe.inputs.size(), 2u);
    EXPECT_EQ(probe.inputs[0].value, injected);
    EXPECT_EQ(probe.inputs[0].name, "Say \"hi\" & <b> now");
    EXPECT_EQ(probe.inputs[1].name, "Amount, '<i>'");
    EXPECT_EQ(probe.images, 0);
    EXPECT_EQ(probe.scripts, 1);
}

TEST(ScrkitExport, PageScreenshotMatchesThePngColours) {
    const auto browser = testsupport::chromiumPath();
    if (!browser) GTEST_SKIP() << "chromium is not installed";
    ScratchDirectory scratch;
    const FormFiles form = copyExampleForm(scratch.path);
    // Must come before the screenshot, because this call exports FORM.html. It also supplies the
    // cell positions at which the picture is sampled.
    const PageProbe probe = probePage(*browser, scratch.path, "FORM");
    ASSERT_EQ(probe.cells.size(), 2000u);
    const auto png = exportPng(scratch.path, {"export", "FORM", "FORM.png"});
    ASSERT_TRUE(png);

    // Positions measured in the probe's run are used as pixel positions in this picture, so both
    // runs must lay the page out alike and at one picture pixel to a CSS pixel.
    const RunResult shot =
        testsupport::screenshot(*browser, scratch.path / "FORM.html", scratch.path / "shot.png",
                                scratch.path / "profile", 900, 600);
    ASSERT_EQ(shot.exitStatus, 0) << shot.err;
    const auto picture =
        testsupport::decodePng(readFileBytes(scratch.path / "shot.png").value_or(""));
    ASSERT_TRUE(picture);

    int checked = 0;
    for (const auto& [place, rect] : probe.cells) {
        const auto [row, col] = place;
        // Inside a field the browser shows the default value, so blankness follows from its
        // length: with "abc" in a field at column 5, columns 5 to 7 are skipped and column 8 is
        // the first one compared.
        const FieldTraits* field = fieldAt(form.fields, row, col);
        // Blank: a blank glyph outside the fields, or a field cell past its default value.
        const bool blank = field != nullptr
                               ? col - field->col >= static_cast<int>(field->defaultValue.size())
                               : isBlankGlyph(characterAt(form.screen, row, col)) &&
                                     characterAt(form.screen, row, col) != '_';
        if (!blank) continue;
        const int x = static_cast<int>((rect.left + rect.right) / 2);
        const int y = static_cast<int>((rect.top + rect.bottom) / 2);
        // Keeps the sample inside the picture; a page laid out larger than the 900 by 600 window
        // fails here instead of being read out of bounds.
        ASSERT_LT(x, picture->width);
        ASSERT_LT(y, picture->height);
        ++checked;
        ASSERT_EQ(picture->at(x, y), pngCellCentre(*png, row, col))
            << "row " << row << ", column " << col;
    }
    // More than half of the 2000 cells must have been compared for the match to count.
    EXPECT_GT(checked, 1000);
}

}  // namespace
