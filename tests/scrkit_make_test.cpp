// scrkit make and scrkit define as whole programs: forms made from drawings and field tables
// through files and pipes, the round trips through show, export and fields, and refusals
// that leave every file as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/cga_palette.h"
#include "console/cp437.h"
#include "forms/form.h"
#include "tests/support/definition_bytes.h"
#include "tests/support/drawn_screen.h"
#include "tests/support/key_bytes.h"
#include "tests/support/png_image.h"
#include "tests/support/process_run.h"
#include "tests/support/sauce_bytes.h"
#include "tests/support/save_interrupted.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DefinitionSpec;
using testsupport::directoryContents;
using testsupport::imageFile;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::screenWith;
using testsupport::writeFileBytes;

// A .SCR file is these seven bytes followed by 4000 bytes of cells. Cutting them off with substr
// puts the first cell's character at offset 0 and its attribute at offset 1, the layout the screen
// helpers here work on.
constexpr std::size_t HEADER_BYTES = 7;

// Runs the program with the given directory as its place of work, so tests pass bare names such as
// "FORM" and look for the results under scratch.path. The third argument is what the program reads
// on standard input; left out, the input is empty.
RunResult scrkit(const fs::path& directory, std::vector<std::string> arguments,
                 std::string input = {}) {
    return testsupport::runProgram(
        {SCRKIT_PATH, std::move(arguments), std::move(input), directory, std::chrono::seconds(20)});
}

// The run ended well and said nothing.
void expectQuietSuccess(const RunResult& run, const std::string& what) {
    // These are EXPECT checks, so a failed run does not stop the calling test. The error text goes
    // into the message of the status check, since it tells why the run failed.
    EXPECT_EQ(run.exitStatus, 0) << what << ": " << run.err;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.err, "") << what;
}

// "" when the image file holds the screen after its header; else how they differ.
std::string imageDifferences(const std::optional<std::string>& file, const std::string& screen) {
    // This must come before the file is dereferenced. An unreadable or absent file becomes a plain
    // text in the failure message rather than undefined behaviour.
    if (!file) return "no file";
    // The length 7 has to be given because the literal holds zero bytes, and without it the string
    // would end after FD. On a file shorter than the header substr returns what there is, so the
    // comparison fails without throwing. The last two bytes, low byte first, are 0FA0h = 4000, the
    // size of the cells that follow.
    if (file->substr(0, HEADER_BYTES) != std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7)) {
        return "not the header FD 00 B8 00 00 A0 0F";
    }
    // Exactly 4007 bytes are accepted; a cut-off file and one with bytes after the last cell both
    // fail here.
    if (file->size() != HEADER_BYTES + 4000) return std::to_string(file->size()) + " bytes";
    const std::string data = file->substr(HEADER_BYTES);
    // The span made from this pointer refers into data and copies nothing, so data has to stay a
    // named local until the comparison has returned.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    return testsupport::screenDifferences(std::span(bytes, data.size()), screen);
}

// Returns the whole file, header included. An absent file gives an empty string, and callers that
// cut the header need at least seven bytes, because substr throws when it starts past the end.
std::string exampleImage() {
    return readFileBytes(fs::path(EXAMPLE_FORM_DIR) / "FORM.SCR").value_or("");
}

// An absent file gives an empty string here too; the round-trip test asserts that the bytes are
// not empty before it relies on them.
std::string exampleDefinitions() {
    return readFileBytes(fs::path(EXAMPLE_FORM_DIR) / "FORM.DEF").value_or("");
}

// Every character in many colours: all 128 attributes without blink.
std::string everyCharacterScreen() {
    std::string screen;
    // 2000 cells are 25 rows of 80. As 256 goes into 2000 seven times with 208 left over, each
    // character occurs at least seven times.
    for (int cell = 0; cell < 2000; ++cell) {
        screen += static_cast<char>(cell % 256);
        // 37 is odd, so 128 cells in a row within one round of characters get 128 different
        // attributes. Without cell / 256 a character would get the same attribute in every round,
        // since 256 * 37 is a multiple of 128. With it, character 0 has attribute 0 at cell 0, 1
        // at cell 256 and 7 at cell 1792. The modulus keeps bit 7 clear, as a made screen does not
        // blink.
        screen += static_cast<char>((cell * 37 + cell / 256) % 128);
    }
    return screen;
}

// The screen with each character 0, which shows as a blank, as 20h.
std::string zeroAsBlank(std::string screen) {
    // Steps over the characters at even offsets. Attribute bytes are left alone, because a 0 there
    // is black on black and not a character.
    for (std::size_t at = 0; at < screen.size(); at += 2) {
        if (screen[at] == '\0') screen[at] = ' ';
    }
    return screen;
}

// The characters of the screen in light grey on black: what a plain text gives back.
std::string inLightGrey(std::string screen) {
    // Starts at 1 to reach the attribute bytes and leaves the characters as they are.
    for (std::size_t at = 1; at < screen.size(); at += 2) screen[at] = '\x07';
    return screen;
}

// A SAUCE record of ANSI art, 80 columns unless said, with iCE colours or not.
std::string sauce(bool iceColours, std::uint16_t width = 80) {
    // Bit 0 of the flags tells a reader of ANSI art that the blink attribute stands for a bright
    // background. The width is the column count the record claims, whatever the drawing really
    // holds.
    testsupport::SauceFields fields;
    fields.flags = iceColours ? 1 : 0;
    fields.width = width;
    return testsupport::sauceBytes(fields);
}

// Each screen goes three ways: shown in colour and made from a file, the same text made from a
// pipe, and exported as plain text and made again. The first two must give equal images, the third
// loses the colours.
TEST(ScrkitMake, ShownAndExportedFormsMadeBackAreTheSame) {
    const struct {
        const char* title;
        std::string screen;
    } screens[] = {
        {"the example form", exampleImage().substr(HEADER_BYTES)},
        {"every character in many colours", everyCharacterScreen()},
    };
    for (const auto& s : screens) {
        // A screen of another size would make the later comparisons meaningless, so the test stops
        // here.
        ASSERT_EQ(s.screen.size(), 4000u) << s.title;
        ScratchDirectory scratch;
        writeFileBytes(scratch.path / "FORM.SCR", imageFile(s.screen));
        // The output is captured, not shown on a terminal, so colour is asked for outright.
        // Without --no-fields the field colour would be painted over the form and would end up in
        // the new image.
        const RunResult shown =
            scrkit(scratch.path, {"show", "--color=always", "--no-fields", "FORM"});
        ASSERT_EQ(shown.exitStatus, 0) << shown.err;
        writeFileBytes(scratch.path / "f.txt", shown.out);

        expectQuietSuccess(scrkit(scratch.path, {"make", "f.txt", "NEW"}), s.title);
        // The expected screen has its zeros turned into blanks first: the text shows character 0
        // as a blank, so it comes back as 20h and the original byte cannot be recovered.
        EXPECT_EQ(imageDifferences(readFileBytes(scratch.path / "NEW.SCR"), zeroAsBlank(s.screen)),
                  "")
            << s.title;
        // The same text through a pipe.
        expectQuietSuccess(scrkit(scratch.path, {"make", "--from=txt", "-", "PIPED"}, shown.out),
                           s.title);
        // NEW.SCR has just been checked against the screen, so comparing the two files is enough.
        // A pipe has no file name to tell the kind of drawing, which is why that run was given
        // --from=txt.
        EXPECT_EQ(readFileBytes(scratch.path / "PIPED.SCR"),
                  readFileBytes(scratch.path / "NEW.SCR"))
            << s.title;
        // Plain text keeps the characters.
        ASSERT_EQ(scrkit(scratch.path, {"export", "FORM", "e.txt"}).exitStatus, 0);
        expectQuietSuccess(scrkit(scratch.path, {"make", "e.txt", "PLAIN"}), s.title);
        // Both conversions apply: the exported text carries no colours, so each attribute is 07h,
        // and character 0 is a blank in it as well.
        EXPECT_EQ(imageDifferences(readFileBytes(scratch.path / "PLAIN.SCR"),
                                   inLightGrey(zeroAsBlank(s.screen))),
                  "")
            << s.title;
    }
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which bytes from 80h up are where char is signed.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Proves that fields and define are inverse to each other: a .DEF printed as JSON or CSV and read
// back must give the same bytes, including record order, flags and defaults.
TEST(ScrkitDefine, FieldsTablesWrittenBackAreTheSameDef) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "FORM.SCR", exampleImage());
    writeFileBytes(scratch.path / "FORM.DEF", exampleDefinitions());
    // Flags of both kinds, CP437 defaults, a default longer than 40 bytes of UTF-8.
    writeFileBytes(scratch.path / "MIX.SCR", exampleImage());
    // Each record is row, column, length, two flags as -1 or 0, and a default in CP437 bytes. The
    // first field covers columns 10 to 14 of row 3 and the next starts at 16, leaving one column
    // between them, since touching fields are refused. The quotes and the comma in the second
    // default put CSV quoting to the test. Row 24 stands before row 22, so a define that sorted
    // its records would fail.
    writeFileBytes(
        scratch.path / "MIX.DEF",
        testsupport::definitionBytes({{3, 10, 5, -1, 0, "12"},
                                      {3, 16, 40, 0, -1, "caf\x82 \xC9\xCD\xBB \"q\", x"},
                                      {24, 1, 80, -1, -1, std::string(80, '7')},
                                      {22, 1, 60, 0, 0, std::string(60, '\xB1')}}));
    // The loop variable is a std::string rather than a const char*, so that form + ".DEF" and form
    // + format join text.
    for (const std::string form : {"FORM", "MIX"}) {
        const std::string old = readFileBytes(scratch.path / (form + ".DEF")).value_or("");
        // Guards the comparisons below: with an empty original, the emptied file would equal it
        // even if define had written nothing.
        ASSERT_FALSE(old.empty());
        for (const char* format : {"--json", "--csv"}) {
            // Reads the .DEF before it is emptied. The second format therefore depends on define
            // having restored the file in the first round.
            const RunResult fields = scrkit(scratch.path, {"fields", format, form});
            ASSERT_EQ(fields.exitStatus, 0) << fields.err;
            writeFileBytes(scratch.path / (form + ".DEF"), "");  // so that define must write it
            // No format option and no table file are given: define reads standard input and has to
            // tell JSON from CSV by the text itself.
            expectQuietSuccess(scrkit(scratch.path, {"define", form}, fields.out), form + format);
            EXPECT_EQ(readFileBytes(scratch.path / (form + ".DEF")), old) << form << format;
        }
        // A table file, and the form named in other letters.
        writeFileBytes(scratch.path / "t.csv", scrkit(scratch.path, {"fields", "--csv", form}).out);
        // The operands run the other way round than in make: the form comes first, then the table
        // to read. "form" in small letters has to find FORM.SCR and FORM.DEF.
        expectQuietSuccess(scrkit(scratch.path, {"define", "--csv", lowerCase(form), "t.csv"}),
                           form);
        EXPECT_EQ(readFileBytes(scratch.path / (form + ".DEF")), old) << form;
    }
}

TEST(ScrkitMake, DrawingsOfEachKindMakeTheirScreens) {
    // In the first case the byte order mark takes no cell, and the tab after the four cells of row
    // 2 leads to column 9. 1;33;44 gives 1Eh: blue is 1, and bold turns brown 6 into yellow 14.
    // Near the end, reverse turns 24h into 42h, the blink of the next cell is dropped, and the
    // bright background 104 becomes plain blue, 17h.
    const struct {
        const char* title;
        std::string fileName;
        // In the ANSI art case A lands at row 5, column 10. ESC[2A goes up two rows, so B stands
        // at row 3, column 11. The position is saved at column 12, C is drawn there, and after the
        // return D replaces it, which is why the expected screen has no C.
        std::string bytes;
        // The binary text case has bytes with bit 7 set in its attributes: DBh comes out as 5Bh
        // and 9Fh as 1Fh, without a warning. In the case with iCE colours, 5;42 means bright green
        // behind the Z; its dark form is 2, so the cell is 27h and the change is reported.
        std::vector<std::string> options;
        // The XBin rows are packed in runs whose low six bits hold the count less one. FFh repeats
        // one cell 64 times, 03h is followed by four separate cells and CBh repeats one 12 times:
        // 64 + 4 + 12 = 80. The second row is 1 + 63 + 16 = 80 cells.
        std::string screen;
        // The exact text expected on standard error; "" means the run must say nothing.
        std::string warnings;
    } cases[] = {
        {"text with box characters and SGR colours",
         "box.txt",
         "\xEF\xBB\xBF\x1b[1;33;44m╔══╗\x1b[0m\r\n"
         "\x1b[1;33;44m║\x1b[97mOK\x1b[33m║\x1b[0m\tx\n"
         "\x1b[38;5;196;48;2;0;170;0m╚══╝\x1b[7m♥\x1b[5m☺\x1b[0;104mb\n",
         {},
         screenWith(0x07, {{1, 1, "\xC9\xCD\xCD\xBB", 0x1E},
                           {2, 1, "\xBA", 0x1E},
                           {2, 2, "OK", 0x1F},
                           {2, 4, "\xBA", 0x1E},
                           {2, 9, "x", 0x07},
                           {3, 1, "\xC8\xCD\xCD\xBC", 0x24},
                           {3, 5, "\x03\x01", 0x42},
                           {3, 7, "b", 0x17}}),
         "scrkit: box.txt: 1 cell with a bright background was given its dark form\n"
         "scrkit: box.txt: blink dropped from 1 cell (a screen image does not blink)\n"},
        {"plain text in --fg and --bg by name and number",
         "plain.TXT",
         "Hi\n",
         {"--fg=Yellow", "--bg", "1"},
         screenWith(0x1E, {{1, 1, "Hi", 0x1E}}),
         ""},
        {"ANSI art with a sequence it skips",
         "art.ans",
         "\x1b[2J\x1b[5;10H\x1b[1;31mA\x1b[?7h\x1b[6n\x1b[2AB\x1b[sC\x1b[u\x1b[44mD\x1a",
         {},
         screenWith(0x07, {{5, 10, "A", 0x0C}, {3, 11, "B", 0x0C}, {3, 12, "D", 0x1C}}),
         "scrkit: art.ans: 1 escape sequence ignored\n"},
        {"ANSI art with iCE colours read --from ans",
         "art.dat",
         "\x1b[5;42mZ" + sauce(true),
         {"--from=ans"},
         screenWith(0x07, {{1, 1, "Z", 0x27}}),
         "scrkit: art.dat: 1 cell with a bright background was given its dark form\n"},
        {"binary text of one row and a half",
         "pic.BIN",
         std::string(160, '\xDB') + std::string("a\x9f", 2),
         {},
         screenWith(0x07, {{1, 1, std::string(80, '\xDB'), 0x5B}, {2, 1, "a", 0x1F}}),
         ""},
        {"compressed XBin with a palette",
         "logo.xb",
         std::string("XBIN\x1a\x50\x00\x02\x00\x10\x05", 11) + std::string(48, '\x2a') +
             std::string("\xff\x41\x1e\x03w\x01x\x02y\x03z\x04\xcb-\x17", 15) +
             std::string("\xc0#\x4e\xfe \x07\xcf \x07", 9),
         {},
         screenWith(0x07, {{1, 1, std::string(64, 'A'), 0x1E},
                           {1, 65, "w", 0x01},
                           {1, 66, "x", 0x02},
                           {1, 67, "y", 0x03},
                           {1, 68, "z", 0x04},
                           {1, 69, std::string(12, '-'), 0x17},
                           {2, 1, "#", 0x4E}}),
         "scrkit: logo.xb: its own palette is not kept\n"},
    };
    // Each case has its own directory, so an image left by an earlier case cannot pass for the
    // result of a later one.
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFileBytes(scratch.path / c.fileName, c.bytes);
        std::vector<std::string> arguments = {"make"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // The form is named by a path through a directory and back, so the image must appear as
        // ART.SCR in the scratch directory itself. Options are put before the operands.
        arguments.insert(arguments.end(), {c.fileName, "out/../ART"});
        // Needed before the run, because the path out/../ART resolves only if out exists.
        fs::create_directory(scratch.path / "out");
        const RunResult run = scrkit(scratch.path, arguments);
        EXPECT_EQ(run.exitStatus, 0) << c.title << ": " << run.err;
        // Compared as a whole, so an extra warning fails too. Warnings leave the exit status at 0.
        EXPECT_EQ(run.err, c.warnings) << c.title;
        EXPECT_EQ(run.out, "") << c.title;
        EXPECT_EQ(imageDifferences(readFileBytes(scratch.path / "ART.SCR"), c.screen), "")
            << c.title;
    }
}

// Drawings as programs print them: bold over each kind of colour, erasing to the end of the
// row, and the characters code page 437 lacks with --nearest.
TEST(ScrkitMake, DrawingsAsProgramsPrintThemMakeTheirCells) {
    // Bold adds 8 to the colours 30-37, whichever comes first: 31 is red, 4, and turns into 0Ch.
    // It stays set while another kind of colour is in use, so the 33 after 38;5;202 comes out as
    // 0Eh. Colours 90-97, the default, and 256 or 24-bit colours are left as they are: 202 maps to
    // brown, 06h, and does not become yellow.
    const struct {
        const char* title;
        // ESC[K fills from the cursor to column 80 and leaves the cursor in place. After "ab" it
        // colours columns 3 to 80 red, then c overwrites column 3, so the expected text is c and
        // 77 blanks. Erasing also ignores reverse: the reversed r is 42h, but the 79 cells erased
        // after it are 24h.
        std::string text;
        // With --nearest a substitution is reported once per character, at the first cell where it
        // occurs, so the second pair of single quotes in the last case adds no line.
        std::vector<std::string> options;
        std::string screen;
        // Columns in the messages count cells, not bytes or escape sequences: the closing quote of
        // ‘a’ is at 1:3 although the opening one takes three bytes of UTF-8. After a tab, the
        // first quadrant block is at 1:9.
        std::string warnings;
    } cases[] = {
        {"bold brightens 30-37, also one set later",
         "\x1b[1;31mA\x1b[0;31;1mB\x1b[38;5;202m\x1b[33mC\n",
         {},
         screenWith(0x07, {{1, 1, "AB", 0x0C}, {1, 3, "C", 0x0E}}),
         ""},
        {"bold leaves 90-97 and the default colour",
         "\x1b[1;94mA\x1b[39mB\x1b[0;1mC\n",
         {},
         screenWith(0x07, {{1, 1, "A", 0x09}, {1, 2, "BC", 0x07}}),
         ""},
        {"bold leaves 38;5;202 its nearest colour",
         "\x1b[1;38;5;202mA\x1b[m\n",
         {},
         screenWith(0x07, {{1, 1, "A", 0x06}}),
         ""},
        {"bold leaves 24-bit and 256 colours",
         "\x1b[1;38;2;0;0;170mA\x1b[38;5;1mB\x1b[31m\x1b[38;2;255;85;85mC\n",
         {},
         screenWith(0x07, {{1, 1, "A", 0x01}, {1, 2, "B", 0x04}, {1, 3, "C", 0x0C}}),
         ""},
        {"erase to the end of the row without a background",
         "ab\x1b[31m\x1b[Kc\x1b[m\n\x1b[32mline\x1b[m\x1b[K\n",
         {},
         screenWith(
             0x07,
             {{1, 1, "ab", 0x07}, {1, 3, "c" + std::string(77, ' '), 0x04}, {2, 1, "line", 0x02}}),
         ""},
        {"erase to the end of the row in its background",
         "x\x1b[44m\x1b[0K\x1b[m\n\x1b[7;31;42mr\x1b[K\n\x1b[0;101m\x1b[K",
         {"--bg=brown"},
         screenWith(0x67, {{1, 1, "x", 0x67},
                           {1, 2, std::string(79, ' '), 0x17},
                           {2, 1, "r", 0x42},
                           {2, 2, std::string(79, ' '), 0x24},
                           {3, 1, std::string(80, ' '), 0x47}}),
         "scrkit: k.txt: 80 cells with a bright background were given its dark form\n"},
        {"heavy box drawing as light",
         "┏━┳┓\n┃ ┃┃\n┣━╋┫\n┗━┻┛\n",
         {"--nearest"},
         screenWith(0x07, {{1, 1, "\xDA\xC4\xC2\xBF", 7},
                           {2, 1, "\xB3 \xB3\xB3", 7},
                           {3, 1, "\xC3\xC4\xC5\xB4", 7},
                           {4, 1, "\xC0\xC4\xC1\xD9", 7}}),
         "scrkit: k.txt:1:1: U+250F '┏' drawn as '┌'\n"
         "scrkit: k.txt:1:2: U+2501 '━' drawn as '─'\n"
         "scrkit: k.txt:1:3: U+2533 '┳' drawn as '┬'\n"
         "scrkit: k.txt:1:4: U+2513 '┓' drawn as '┐'\n"
         "scrkit: k.txt:2:1: U+2503 '┃' drawn as '│'\n"
         "scrkit: k.txt:3:1: U+2523 '┣' drawn as '├'\n"
         "scrkit: k.txt:3:3: U+254B '╋' drawn as '┼'\n"
         "scrkit: k.txt:3:4: U+252B '┫' drawn as '┤'\n"
         "scrkit: k.txt:4:1: U+2517 '┗' drawn as '└'\n"
         "scrkit: k.txt:4:3: U+253B '┻' drawn as '┴'\n"
         "scrkit: k.txt:4:4: U+251B '┛' drawn as '┘'\n"},
        {"rounded and dashed box drawing, once each",
         "\x1b[36m╭┄┄╮\x1b[m\n╎  ┆\n╰╌╌╯\n",
         {"--nearest"},
         screenWith(0x07, {{1, 1, "\xDA\xC4\xC4\xBF", 0x03},
                           {2, 1, "\xB3  \xB3", 7},
                           {3, 1, "\xC0\xC4\xC4\xD9", 7}}),
         "scrkit: k.txt:1:1: U+256D '╭' drawn as '┌'\n"
         "scrkit: k.txt:1:2: U+2504 '┄' drawn as '─'\n"
         "scrkit: k.txt:1:4: U+256E '╮' drawn as '┐'\n"
         "scrkit: k.txt:2:1: U+254E '╎' drawn as '│'\n"
         "scrkit: k.txt:2:4: U+2506 '┆' drawn as '│'\n"
         "scrkit: k.txt:3:1: U+2570 '╰' drawn as '└'\n"
         "scrkit: k.txt:3:2: U+254C '╌' drawn as '─'\n"
         "scrkit: k.txt:3:4: U+256F '╯' drawn as '┘'\n"},
        {"quadrant blocks as half and full blocks",
         "\t▖▗▘▝▙▛▜▟▚▞\n",
         {"--nearest"},
         screenWith(0x07, {{1, 9, "\xDC\xDC\xDF\xDF\xDB\xDB\xDB\xDB\xDB\xDB", 7}}),
         "scrkit: k.txt:1:9: U+2596 '▖' drawn as '▄'\n"
         "scrkit: k.txt:1:10: U+2597 '▗' drawn as '▄'\n"
         "scrkit: k.txt:1:11: U+2598 '▘' drawn as '▀'\n"
         "scrkit: k.txt:1:12: U+259D '▝' drawn as '▀'\n"
         "scrkit: k.txt:1:13: U+2599 '▙' drawn as '█'\n"
         "scrkit: k.txt:1:14: U+259B '▛' drawn as '█'\n"
         "scrkit: k.txt:1:15: U+259C '▜' drawn as '█'\n"
         "scrkit: k.txt:1:16: U+259F '▟' drawn as '█'\n"
         "scrkit: k.txt:1:17: U+259A '▚' drawn as '█'\n"
         "scrkit: k.txt:1:18: U+259E '▞' drawn as '█'\n"},
        {"typographic dashes and quotes as ASCII",
         "\x1b[1m‘a’\x1b[m – “b” — ‘c’ − d\n",
         {"--nearest"},
         screenWith(0x07, {{1, 1, "'a' - \"b\" - 'c' - d", 7}}),
         "scrkit: k.txt:1:1: U+2018 '‘' drawn as '''\n"
         "scrkit: k.txt:1:3: U+2019 '’' drawn as '''\n"
         "scrkit: k.txt:1:5: U+2013 '–' drawn as '-'\n"
         "scrkit: k.txt:1:7: U+201C '“' drawn as '\"'\n"
         "scrkit: k.txt:1:9: U+201D '”' drawn as '\"'\n"
         "scrkit: k.txt:1:11: U+2014 '—' drawn as '-'\n"
         "scrkit: k.txt:1:17: U+2212 '−' drawn as '-'\n"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFileBytes(scratch.path / "k.txt", c.text);
        std::vector<std::string> arguments = {"make"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"k.txt", "FORM"});
        const RunResult run = scrkit(scratch.path, arguments);
        // A drawing with replaced characters still succeeds; the replacements are warnings and do
        // not change the status.
        EXPECT_EQ(run.exitStatus, 0) << c.title << ": " << run.err;
        EXPECT_EQ(run.err, c.warnings) << c.title;
        EXPECT_EQ(imageDifferences(readFileBytes(scratch.path / "FORM.SCR"), c.screen), "")
            << c.title;
    }
}

// Every problem of a drawing in one run, each at the cell of the screen it stands at.
TEST(ScrkitMake, EveryProblemOfADrawingIsListed) {
    // In the first case "Name " fills five cells and the colour sequence none, so the dash is at
    // 1:6. Two line ends and 30 more make 32 rows, which is reported after the problems that have
    // a cell.
    const struct {
        const char* title;
        // In the second case 78 signs are followed by € at column 79, a at 80 and b at 81. The row
        // is reported once at 81, though c and d lie past the edge too. --nearest has no
        // replacement for €, so it remains an error.
        std::string text;
        std::vector<std::string> options;
        std::string errors;
    } cases[] = {
        {"three problems",
         "Name \x1b[1;31m—\x1b[m here\n\x1b[4mx\x1b[2J\n" + std::string(30, '\n'),
         {},
         "scrkit: p.txt:1:6: U+2014 '—' has no code page 437 form\n"
         "scrkit: p.txt:2:1: ESC[4m: SGR parameter 4 is not supported\n"
         "scrkit: p.txt:2:2: escape sequence ESC[2J is not supported (only SGR colours, "
         "ESC[...m)\n"
         "scrkit: p.txt: 32 rows; a screen has 25 (--crop keeps rows 1 to 25)\n"},
        {"a wide row after SGR, once, and what --nearest lacks",
         "\x1b[1;33;44m" + std::string(78, '=') + "\x1b[0m\x1b[K€ab\x1b[32mcd\n\t\x1b[1m€\n",
         {"--nearest"},
         "scrkit: p.txt:1:79: U+20AC '€' has no code page 437 form\n"
         "scrkit: p.txt:1:81: past column 80; a screen has 80 columns (--crop keeps columns 1 "
         "to 80)\n"
         "scrkit: p.txt:2:9: U+20AC '€' has no code page 437 form\n"},
        {"many problems, the rest counted",
         std::string(60, '\a'),
         {},
         [] {
             // Built by a lambda called on the spot, as 50 equal lines are expected. A control
             // character takes no cell, so all 60 stand at 1:1; the first 50 are printed and the
             // other 10 only counted.
             std::string lines;
             for (int line = 1; line <= 50; ++line) {
                 lines += "scrkit: p.txt:1:1: control character U+0007 is not allowed\n";
             }
             return lines + "scrkit: p.txt: 10 more problems\n";
         }()},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        writeFileBytes(scratch.path / "p.txt", c.text);
        // Taken after the drawing is written and before the run, so the later comparison shows
        // that neither FORM.SCR nor any other file was added or changed.
        const auto before = directoryContents(scratch.path);
        std::vector<std::string> arguments = {"make"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"p.txt", "FORM"});
        const RunResult run = scrkit(scratch.path, arguments);
        EXPECT_EQ(run.exitStatus, 1) << c.title;
        EXPECT_EQ(run.err, c.errors) << c.title;
        EXPECT_EQ(directoryContents(scratch.path), before) << c.title;
    }
}

// A recorded sample of a program's coloured output (tests/samples, made by record.sh).
std::string sample(const std::string& name) {
    // An absent sample gives an empty string.
    return readFileBytes(fs::path(SOURCE_DIR) / "tests" / "samples" / name).value_or("");
}

// Empty when the screen shows what a terminal (libvterm, bold brightening the colours of
// 30-37 as terminals do) shows after cat of the file: each cell's glyph, its background, and
// the foreground of each cell that is not blank, the terminal's default colours taken as
// light grey on black; else the first cell that differs. A glyph the terminal shows as one
// of the shownAs pairs' first is expected as its second.
std::string terminalDifference(const fs::path& file, const std::string& screen,
                               const std::vector<std::pair<char32_t, char32_t>>& shownAs) {
    // The terminal runs cat on the very file that make read, so both sides interpret the same
    // bytes. The file is given by its full path.
    testsupport::TerminalSession session;
    testsupport::SessionRequest request;
    request.program = "/bin/cat";
    request.arguments = {file.string()};
    request.boldBrightens = true;
    testsupport::startSession(session, request);
    // The cells may be read only after cat has ended; earlier the screen could still be half
    // drawn.
    if (testsupport::waitForExit(session) != 0) return "cat did not end well";
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            // The offset of the cell's character; the attribute is the byte after it. Rows and
            // columns count from 1.
            const std::size_t at = forms::cellAt(row, col);
            // The cast keeps bytes from 80h up from turning negative before the glyph is looked
            // up.
            const char32_t glyph = console::cp437Glyph(static_cast<std::uint8_t>(screen[at]));
            const int attribute = static_cast<std::uint8_t>(screen[at + 1]);
            const testsupport::ShownCell shown = testsupport::shownCell(session, row, col);
            char32_t expected = shown.glyph;
            for (const auto& [from, to] : shownAs) {
                // The loop goes on after a match, so a pair whose first glyph is the second of an
                // earlier pair would apply as well. The pairs used here end in an apostrophe,
                // which no pair starts with.
                if (expected == from) expected = to;
            }
            // A negative colour marks the terminal's default. It is replaced by 7 for the
            // foreground and 0 for the background, what make uses for text without colours.
            const int foreground = shown.foreground < 0 ? 7 : shown.foreground;
            const int background = shown.background < 0 ? 0 : shown.background;
            // The upper four bits are the background and the lower four the foreground: 1Eh is 14
            // on 1. A blank's foreground cannot be seen, so a difference there does not count.
            if (glyph != expected || (attribute >> 4) != background ||
                (glyph != U' ' && (attribute & 15) != foreground)) {
                return "row " + std::to_string(row) + " col " + std::to_string(col) +
                       ": the terminal shows U+" + std::to_string(expected) + " in " +
                       std::to_string(foreground) + " on " + std::to_string(background) +
                       ", the form U+" + std::to_string(glyph) + " in attribute " +
                       std::to_string(attribute);
            }
        }
    }
    return {};
}

TEST(ScrkitMake, GrepAndGccInColourMakeWhatATerminalShows) {
    // Without a terminal to compare with there is nothing to check, so the test is skipped rather
    // than passed.
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    // One directory serves all cases, because the images of two of them are compared after the
    // loop.
    ScratchDirectory scratch;
    const struct {
        const char* sample;
        std::vector<std::string> options;
        // Goes together with --nearest: the terminal shows the curly quotes themselves while the
        // form holds apostrophes, so the comparison has to expect the replacement.
        std::vector<std::pair<char32_t, char32_t>> shownAs;
        std::string warnings;
    } cases[] = {
        {"grep_color.txt", {}, {}, ""},
        {"gcc_color.txt", {}, {}, ""},
        {"gcc_color_utf8.txt",
         {"--nearest"},
         {{U'\u2018', U'\''}, {U'\u2019', U'\''}},
         "scrkit: gcc_color_utf8.txt:1:22: U+2018 '‘' drawn as '''\n"
         "scrkit: gcc_color_utf8.txt:1:28: U+2019 '’' drawn as '''\n"},
    };
    for (const auto& c : cases) {
        const fs::path file = scratch.path / c.sample;
        writeFileBytes(file, sample(c.sample));
        std::vector<std::string> arguments = {"make"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {c.sample, "FORM"});
        const RunResult run = scrkit(scratch.path, arguments);
        ASSERT_EQ(run.exitStatus, 0) << c.sample << ": " << run.err;
        EXPECT_EQ(run.err, c.warnings) << c.sample;
        const std::string image = readFileBytes(scratch.path / "FORM.SCR").value_or("");
        // The header can be cut off and the 2000 cells indexed only if the file has its full size,
        // so a wrong size ends the test.
        ASSERT_EQ(image.size(), HEADER_BYTES + 4000) << c.sample;
        EXPECT_EQ(terminalDifference(file, image.substr(HEADER_BYTES), c.shownAs), "") << c.sample;
        // Moves the image out of the way, so that the next case starts without a FORM.SCR and this
        // image is kept for the comparison at the end.
        fs::rename(scratch.path / "FORM.SCR", scratch.path / (std::string(c.sample) + ".SCR"));
    }
    // In a UTF-8 locale gcc quotes with ‘ and ’: drawn near, the same form as in the C locale.
    EXPECT_EQ(readFileBytes(scratch.path / "gcc_color_utf8.txt.SCR"),
              readFileBytes(scratch.path / "gcc_color.txt.SCR"));
}

// Without --fields a kept .DEF whose fields no longer lie on blanks, on _ or on cells in the
// field colour that scrkit show paints them in is said in a warning.
TEST(ScrkitMake, KeptDefinitionsCountFieldsOffTheirPlaces) {
    ScratchDirectory scratch;
    // "Name: " and "Town: " are six characters, so both fields start at column 7. The first covers
    // the six dots at columns 7 to 12, the second the four underscores at 7 to 10.
    const std::string definitions =
        testsupport::definitionBytes({{1, 7, 6, 0, 0, ""}, {2, 7, 4, 0, 0, ""}});
    writeFileBytes(scratch.path / "FORM.DEF", definitions);
    writeFileBytes(scratch.path / "a.txt", "Name: ......\nTown: ____\n");
    // Expected twice: for the dots with no old image, and for the name drawn over the first field.
    // In both cases the underscores of the second field still count as its place.
    const std::string offPlace =
        "scrkit: FORM.DEF: kept, but 1 of its 2 fields no longer lies on blanks or on cells in "
        "the field colour of the new image (--fields --force makes new ones)\n";
    // Dots are no place for a field, with no old image to give them the field colour.
    RunResult run = scrkit(scratch.path, {"make", "a.txt", "FORM"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, offPlace);

    // Shown with its fields painted and made again, the form keeps them in place.
    const RunResult shown = scrkit(scratch.path, {"show", "--color=always", "FORM"});
    ASSERT_EQ(shown.exitStatus, 0) << shown.err;
    writeFileBytes(scratch.path / "shown.txt", shown.out);
    expectQuietSuccess(scrkit(scratch.path, {"make", "shown.txt", "FORM"}), "shown");

    // A name drawn where the first field was leaves it off its place.
    writeFileBytes(scratch.path / "b.txt", "Name: Ann Smith\nTown: ____\n");
    // "Ann Smith" fills columns 7 to 15 in light grey, so the first field now lies on letters that
    // are not in the field colour.
    run = scrkit(scratch.path, {"make", "b.txt", "FORM"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, offPlace);
    EXPECT_EQ(readFileBytes(scratch.path / "FORM.DEF"), definitions);
    // Neither the blue background nor bold is reset at the line end, so the second row has both.
    // The first field starts on a blank at column 7 but has letters from column 8; the second lies
    // on digits. White on blue is not taken for the field colour, so both are counted and the
    // message changes to the plural.
    writeFileBytes(scratch.path / "c.txt", "Name:\x1b[44m  Ann Smith\n\x1b[1mTown: 12345\n");
    run = scrkit(scratch.path, {"make", "c.txt", "FORM"});
    EXPECT_EQ(run.err,
              "scrkit: FORM.DEF: kept, but 2 of its 2 fields no longer lie on blanks or on cells "
              "in the field colour of the new image (--fields --force makes new ones)\n");
}

// The fields of examples/contact.txt, row, column and length, left to right, top to bottom.
const std::vector<DefinitionSpec> CONTACT_FIELDS = {
    {5, 15, 30, 0, 0, ""},  {6, 15, 30, 0, 0, ""},  {7, 15, 40, 0, 0, ""},  {8, 15, 20, 0, 0, ""},
    {8, 51, 20, 0, 0, ""},  {10, 15, 30, 0, 0, ""}, {11, 15, 20, 0, 0, ""}, {11, 51, 10, 0, 0, ""},
    {12, 15, 20, 0, 0, ""}, {15, 15, 60, 0, 0, ""},
};

TEST(ScrkitMake, FieldsFromTheContactDrawingAreFilledIn) {
    ScratchDirectory scratch;
    fs::copy_file(fs::path(SOURCE_DIR) / "examples" / "contact.txt", scratch.path / "contact.txt");
    expectQuietSuccess(scrkit(scratch.path, {"make", "--fields", "contact.txt", "card"}), "make");
    // Position, length and order of the ten fields must all match, byte for byte. The name "card"
    // keeps its small letters while the extensions are in capitals.
    EXPECT_EQ(readFileBytes(scratch.path / "card.DEF"),
              testsupport::definitionBytes(CONTACT_FIELDS));
    const std::string image = readFileBytes(scratch.path / "card.SCR").value_or("");
    ASSERT_EQ(image.size(), HEADER_BYTES + 4000);
    // Row 5, column 15, where the first field starts: four rows of 160 bytes and 14 cells of two
    // bytes make 668, after the header. The four bytes are two underscores in light grey, so the
    // drawn run stays in the image and is not blanked.
    EXPECT_EQ(image.substr(HEADER_BYTES + 160 * 4 + 2 * 14, 4), "_\x07_\x07");  // runs kept
    // The form is named in capitals although its files start with "card"; the lookup does not
    // depend on case.
    const RunResult check = scrkit(scratch.path, {"check", "CARD"});
    EXPECT_EQ(check.out, "CARD: 10 fields, no problems\n");

    // Keys through a pipe: a name in the first field, F10 submits.
    const RunResult fill =
        scrkit(scratch.path, {"fill", "card"}, "Ann" + std::string(testsupport::F10));
    EXPECT_EQ(fill.exitStatus, 0) << fill.err;
    // Looks at the start of the record: the typed name and the empty second field. The other eight
    // fields are not compared.
    EXPECT_NE(fill.out.find("{\"name\":\"Ann\",\"company\":\"\""), std::string::npos) << fill.out;
}

TEST(ScrkitMake, ForceReplacesTheFilesFoundInAnyCase) {
    ScratchDirectory scratch;
    fs::copy_file(fs::path(SOURCE_DIR) / "examples" / "contact.txt", scratch.path / "contact.txt");
    // The files on disk are spelled in mixed case, each in its own way, while the command names
    // CARD. Their contents are neither an image nor definitions, so leftovers of them would show.
    writeFileBytes(scratch.path / "Card.scr", "old image");
    writeFileBytes(scratch.path / "card.Def", "old fields");
    ::chmod((scratch.path / "card.Def").c_str(), 0640);

    expectQuietSuccess(scrkit(scratch.path, {"make", "--fields", "--force", "contact.txt", "CARD"}),
                       "make");
    EXPECT_EQ(readFileBytes(scratch.path / "card.Def"),
              testsupport::definitionBytes(CONTACT_FIELDS));
    EXPECT_EQ(readFileBytes(scratch.path / "Card.scr").value_or("").size(), HEADER_BYTES + 4000);
    // The old files must be replaced under the names they had; a second pair in capitals beside
    // them would leave two files for one form.
    EXPECT_FALSE(fs::exists(scratch.path / "CARD.SCR"));
    EXPECT_FALSE(fs::exists(scratch.path / "CARD.DEF"));
    // 0640 is read and write for the owner and read for the group. Replacing the file must carry
    // its permissions over, not give it those of a newly created one.
    EXPECT_EQ(fs::status(scratch.path / "card.Def").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Without --fields an existing .DEF stays; its problems with the new image are warnings.
TEST(ScrkitMake, KeptDefinitionsAreCheckedWithTheNewImage) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "a.txt", "Name: ____\n");
    // The first field covers columns 7 to 10 and the second 10 to 12, so they share column 10.
    // Both positions are on the screen, which leaves the overlap as the one thing to report.
    const std::string unsound =
        testsupport::definitionBytes({{1, 7, 4, 0, 0, ""}, {1, 10, 3, 0, 0, ""}});
    writeFileBytes(scratch.path / "FORM.DEF", unsound);
    const RunResult run = scrkit(scratch.path, {"make", "a.txt", "FORM"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "scrkit: FORM.DEF: record 2: overlaps record 1\n");
    // The warning does not stop make, and it does not repair the .DEF either: the image is written
    // and the definitions keep their bytes.
    EXPECT_EQ(readFileBytes(scratch.path / "FORM.DEF"), unsound);
    EXPECT_EQ(imageDifferences(readFileBytes(scratch.path / "FORM.SCR"),
                               screenWith(0x07, {{1, 1, "Name: ____", 0x07}})),
              "");

    writeFileBytes(scratch.path / "FORM.DEF", testsupport::definitionBytes({{1, 7, 4, 0, 0, ""}}));
    // With the overlap gone, the same drawing makes the form without a word. This run also
    // replaces the FORM.SCR of the first one, which needs no --force.
    expectQuietSuccess(scrkit(scratch.path, {"make", "a.txt", "FORM"}), "sound");
}

TEST(ScrkitMake, RefusalsWriteNothing) {
    ScratchDirectory scratch;
    const fs::path& d = scratch.path;
    // The tab leads to column 9, where x stands; two blanks follow at 10 and 11, a at 12 and b at
    // 13, so € is reported at 3:14. The colour sequence moves nothing.
    writeFileBytes(d / "draft.txt", "one\ntwo\n\tx\x1b[31m  ab€\n");
    std::string tall;
    // Each row ends in a line break, and the last one does not open a further row: the message has
    // to say 26, not 27.
    for (int row = 1; row <= 26; ++row) tall += "row\n";
    writeFileBytes(d / "tall.txt", tall);
    // The empty first line still counts, so the column past the edge is reported in row 2.
    writeFileBytes(d / "wide.txt", "\n" + std::string(81, 'w') + "\n");
    writeFileBytes(d / "cursor.txt", "a\x1b[2Jb\n");
    // The drawing is a single character; it is refused for the 132 columns its record claims.
    writeFileBytes(d / "wide.ans", "x" + sauce(false, 132));
    // Made by the program itself from the example form. Its text holds 23 runs that become fields,
    // three more than a .DEF may have.
    writeFileBytes(d / "form.txt",
                   scrkit(d, {"show", "--no-fields", EXAMPLE_FORM_DIR "/FORM"}).out);
    writeFileBytes(d / "card.txt", "Name: ____\n");
    // The names differ in case from the OLD used below, and the message has to give the file as it
    // is spelled on disk.
    writeFileBytes(d / "Old.Scr", "old image");
    writeFileBytes(d / "old.def", "old fields");
    // The case that uses this name in small letters also asks for fields. As the image cannot be
    // replaced, no RO.DEF may appear either: the two files are written together or not at all.
    writeFileBytes(d / "RO.SCR", "read-only image");
    ::chmod((d / "RO.SCR").c_str(), 0444);
    const struct {
        std::vector<std::string> arguments;
        // 1 is for a drawing or file that cannot be used, 2 for a command line that is wrong in
        // itself.
        int status;
        std::string error;  // the first line, or all of them
    } cases[] = {
        {{"draft.txt", "NEW"}, 1, "scrkit: draft.txt:3:14: U+20AC '€' has no code page 437 form\n"},
        {{"tall.txt", "NEW"},
         1,
         "scrkit: tall.txt: 26 rows; a screen has 25 (--crop keeps rows 1 to 25)\n"},
        {{"wide.txt", "NEW"},
         1,
         "scrkit: wide.txt:2:81: past column 80; a screen has 80 columns (--crop keeps columns 1 "
         "to 80)\n"},
        {{"cursor.txt", "NEW"}, 1, "scrkit: cursor.txt:1:2: escape sequence"},
        {{"wide.ans", "NEW"}, 1, "scrkit: wide.ans: 132 columns; a screen has 80\n"},
        {{"--fields", "form.txt", "NEW"}, 1, "scrkit: NEW.DEF: 23 records, more than 20\n"},
        {{"--fields", "card.txt", "OLD"}, 1, "scrkit: old.def: exists; --force replaces it\n"},
        {{"--fields=#", "card.txt", "NEW"}, 1, "scrkit: NEW.DEF: no run of '#' for a field\n"},
        {{"--fields", "card.txt", "ro"}, 1, "scrkit: RO.SCR: Path/File access error\n"},
        {{"card.txt", "nodir/NEW"}, 1, "scrkit: nodir/NEW.SCR: Path not found\n"},
        {{"missing.txt", "NEW"}, 1, "scrkit: missing.txt: File not found\n"},
        {{"-", "NEW"}, 2, "scrkit: standard input needs --from\n"},
        {{"card.doc", "NEW"}, 2, "scrkit: card.doc: unknown kind of drawing"},
        {{"--from=gif", "card.txt", "NEW"},
         2,
         "scrkit: --from takes txt, ans, bin or xb, not 'gif'\n"},
        {{"--fg=pink", "card.txt", "NEW"}, 2, "scrkit: --fg takes a COLOUR 0 to 15"},
        {{"--bg=16", "card.txt", "NEW"}, 2, "scrkit: --bg takes a COLOUR 0 to 15"},
        {{"--fields=__", "card.txt", "NEW"}, 2, "scrkit: --fields takes one character"},
        {{"--force", "card.txt", "NEW"}, 2, "scrkit: --force goes with --fields\n"},
        {{"card.txt"}, 2, "scrkit: missing operand\n"},
    };
    // One snapshot serves all cases, since none of them may change the directory. It must come
    // after the set-up, which runs the program and changes a mode.
    const auto before = directoryContents(d);
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"make"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Standard input holds a usable drawing, so the case with "-" is refused for the missing
        // --from and not for lack of text.
        const RunResult run = scrkit(d, arguments, "x\n");
        EXPECT_EQ(run.exitStatus, c.status) << c.arguments[0] << ": " << run.err;
        // The output is cut to the length of the expected text, so a case may give just the
        // beginning of a longer message.
        EXPECT_EQ(run.err.substr(0, c.error.size()), c.error) << c.arguments[0];
        EXPECT_EQ(run.out, "");
        // Checked after each case rather than once at the end, so that a failure names the command
        // that wrote something.
        EXPECT_EQ(directoryContents(d), before) << c.arguments[0];
    }
    // The 23 runs of the example form's text are listed, one line each.
    const RunResult runs = scrkit(d, {"make", "--fields", "form.txt", "NEW"});
    // The last run is looked for, which shows that the list goes on past the limit of 20 and does
    // not stop at the first record too many.
    EXPECT_NE(runs.err.find("scrkit: NEW.DEF: record 23: row 18, column 14, length 58\n"),
              std::string::npos)
        << runs.err;
}

TEST(ScrkitDefine, ProblemsAreListedAndNothingWritten) {
    ScratchDirectory scratch;
    const fs::path& d = scratch.path;
    // A complete, sound form is in place, so any write by a refused define would show as a change
    // in one of its two files.
    writeFileBytes(d / "FORM.SCR", exampleImage());
    writeFileBytes(d / "FORM.DEF", exampleDefinitions());
    writeFileBytes(
        d / "fields.csv",
        "row,col,length,necessary\r\n3,1,5,no\r\n3,6,2,maybe\r\n30,1,x,\r\n4,1,0,yes\r\n");
    writeFileBytes(d / "fields.json",
                   " [{\"row\": 3, \"col\": 1}, {\"row\": 3, \"col\": 9, "
                   "\"length\": 2, \"colour\": 1}]");
    writeFileBytes(d / "empty.csv", "row,col,length\n");
    // A default has to fit code page 437, as a drawn character does; € has no form in it.
    writeFileBytes(d / "euro.csv", "row,col,length,default\n2,2,5,5 €\n");
    const struct {
        std::vector<std::string> arguments;
        // Read when no table file is named, or when it is "-". In the touching case the first
        // field covers columns 1 to 5 and the second starts at 6, with no column between them.
        std::string input;
        int status;
        std::string error;
    } cases[] = {
        {{"FORM", "fields.csv"},
         "",
         1,
         "scrkit: fields.csv: line 3: necessary \"maybe\" is not true or false, yes or no, 1 or 0\n"
         "scrkit: fields.csv: line 4: length \"x\" is not a whole number from -32768 to 32767\n"
         "scrkit: fields.csv: line 5: length 0\n"},
        {{"FORM", "fields.json"},
         "",
         1,
         "scrkit: fields.json: record 1: missing key \"length\"\n"
         "scrkit: fields.json: record 2: unknown key \"colour\"\n"},
        {{"FORM"},
         "row,col,length\n1,1,5\n1,6,5\n",
         1,
         "scrkit: standard input: line 3: touches line 2\n"},
        {{"FORM", "-"}, "", 1, "scrkit: standard input: no fields; remove FORM.DEF to have none\n"},
        {{"FORM", "empty.csv"},
         "",
         1,
         "scrkit: empty.csv: no fields; remove FORM.DEF to have none\n"},
        {{"FORM", "euro.csv"},
         "",
         1,
         "scrkit: euro.csv: line 2: default: U+20AC '€' has no code page 437 form\n"},
        {{"--json", "FORM", "empty.csv"}, "", 1, "scrkit: empty.csv: line 1, column 1: not JSON\n"},
        {{"NONE", "empty.csv"}, "", 1, "scrkit: NONE.SCR: File not found\n"},
        {{"FORM", "missing.csv"}, "", 1, "scrkit: missing.csv: File not found\n"},
        {{"--csv", "--json", "FORM"}, "", 2, "scrkit: --json and --csv exclude each other\n"},
        {{"FORM", "a", "b"}, "", 2, "scrkit: unexpected operand b\n"},
    };
    // Taken once, after the form and all tables are written, as every case must leave them as they
    // are.
    const auto before = directoryContents(d);
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"define"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult run = scrkit(d, arguments, c.input);
        // Labelled by the last argument, because the first one is FORM in most cases and would not
        // tell them apart.
        EXPECT_EQ(run.exitStatus, c.status) << c.arguments.back() << ": " << run.err;
        EXPECT_EQ(run.err.substr(0, c.error.size()), c.error) << c.arguments.back();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(directoryContents(d), before) << c.arguments.back();
    }
}

// A signal that ends make or define while it writes (strace holds its first fsync) removes
// its temporary files and ends with 128 + the signal, the old files kept.
TEST(ScrkitMake, EndingSignalRemovesTheTemporaryFiles) {
    // Holding the program in the middle of a save depends on strace, so without it the test is
    // skipped.
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    // Each command is one string with its operands. define needs the FORM.SCR written below, and
    // make needs --force because a FORM.DEF exists.
    for (const std::string command : {"make --fields --force card.txt FORM", "define FORM t.csv"}) {
        ScratchDirectory scratch;
        writeFileBytes(scratch.path / "FORM.SCR", imageFile(testsupport::filledScreen(' ', 7)));
        // Three bytes that neither command would write, so a replaced file cannot be mistaken for
        // the old one.
        writeFileBytes(scratch.path / "FORM.DEF", "old");
        writeFileBytes(scratch.path / "card.txt", "Name: ____\n");
        writeFileBytes(scratch.path / "t.csv", "row,col,length\n1,7,4\n");
        const auto before = directoryContents(scratch.path);
        const RunResult run =
            testsupport::endWhileSaving(SCRKIT_PATH, command, scratch.path, "FORM");
        // 143 is 128 + 15, and 15 is SIGTERM. The status arrives as text on the output of the
        // helper's run, not as that run's own exit status.
        EXPECT_EQ(run.out, "status 143\n") << command << ": " << run.err;
        // A temporary file left behind would show as an extra entry, and a finished save as
        // changed contents.
        EXPECT_EQ(directoryContents(scratch.path), before) << command;
    }
}

// The PNG of a made form shows each drawn cell in the palette's colours: a full block its
// foreground, a blank its background.
TEST(ScrkitMake, PngOfAMadeFormShowsTheDrawnCells) {
    ScratchDirectory scratch;
    std::string text;
    // Indexed by PC colour number, while SGR digits count in another order: PC colour 1 is blue,
    // which is 34, and 4 is red, which is 31. The second row holds the bright colours 8 to 15.
    const char* const FOREGROUNDS[] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                       "90", "94", "92", "96", "91", "95", "93", "97"};
    for (int colour = 0; colour < 16; ++colour) {
        // The background digit runs backwards, so that each block differs from its background in
        // all sixteen pairs. Colour 1 gives 34;46: a blue block, then a blank showing cyan. Each
        // pair takes two cells, 32 in all, which fit on row 1.
        text += "\x1b[" + std::string(FOREGROUNDS[colour]) + ";4" + std::to_string(7 - colour % 8) +
                "m█ ";
    }
    writeFileBytes(scratch.path / "p.txt", text + "\x1b[0m\n");
    expectQuietSuccess(scrkit(scratch.path, {"make", "p.txt", "PAL"}), "make");
    ASSERT_EQ(scrkit(scratch.path, {"export", "PAL", "pal.png"}).exitStatus, 0);
    const auto image = testsupport::decodePng(readFileBytes(scratch.path / "pal.png").value_or(""));
    // An absent or undecodable file must end the test here, as the image is dereferenced from the
    // next line on.
    ASSERT_TRUE(image);
    // 80 columns of 8 pixels; the 400 lines checked next are 25 rows of 16.
    ASSERT_EQ(image->width, 640);
    ASSERT_EQ(image->height, 400);
    const auto centre = [&](int row, int col) {
        // Row and column count from 1, pixels from 0: the cell at row 1, column 1 is sampled at x
        // 4, y 8. Its middle stays clear of the neighbouring cells.
        return image->at(8 * (col - 1) + 4, 16 * (row - 1) + 8);
    };
    const auto palette = [](int number) {
        // The expected colour comes from the program's own palette table and is repacked into the
        // pixel type, so that the two can be compared.
        const console::Rgb& c = console::CGA_PALETTE[number];
        return testsupport::RgbPixel{c.red, c.green, c.blue};
    };
    // Turns an SGR colour digit into a PC colour number by exchanging red with blue and brown with
    // cyan: digit 6 gives 3.
    const int ANSI_TO_PC[] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(centre(1, 1 + 2 * colour), palette(colour)) << "block " << colour;
        // Repeats the digit used when the text was built. For colour 1 it is 6, so the blank at
        // column 4 must be cyan, number 3.
        EXPECT_EQ(centre(1, 2 + 2 * colour), palette(ANSI_TO_PC[7 - colour % 8]))
            << "blank " << colour;
    }
    // The last cell of the screen was not drawn, so it shows the default black background.
    EXPECT_EQ(centre(25, 80), palette(0));
}

}  // namespace
