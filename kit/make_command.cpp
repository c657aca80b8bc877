/*
 * Turns a drawing into a form's screen image, and with --fields into its field definitions and
 * field table too. The command settles the output names and refuses field files it may not replace
 * before it reads the source, and writes nothing until the drawing has been read without an error.
 * From there one path replaces the image alone and only warns about a kept .DEF, judging its
 * fields by the old image, which must therefore be read before it is replaced. The other path
 * stages the table, replaces .DEF and .SCR as a pair, then puts the table in place.
 */
#include "kit/make_command.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/ascii.h"
#include "console/failures.h"
#include "console/file_pair_replace.h"
#include "console/file_replace.h"
#include "console/path_parts.h"
#include "console/screen_image_file.h"
#include "console/terminal_mode.h"
#include "console/utf8.h"
#include "forms/definitions_check.h"
#include "forms/field_colours.h"
#include "forms/field_labels.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/drawings/ansi_art.h"
#include "kit/drawings/binary_text.h"
#include "kit/drawings/colour_names.h"
#include "kit/drawings/drawing_canvas.h"
#include "kit/drawings/drawing_fields.h"
#include "kit/drawings/text_drawing.h"
#include "kit/drawings/xbin.h"
#include "kit/field_listing.h"
#include "kit/field_table.h"
#include "kit/file_bytes.h"
#include "kit/form_loader.h"
#include "kit/form_output.h"
#include "kit/records/field_names.h"
#include "kit/records/utf8_to_cp437.h"

namespace kit {

namespace {

// A drawing of more than this is surely not one screen; it is refused, not read to its end.
constexpr std::size_t SOURCE_LIMIT = std::size_t{64} << 20;

using DrawingReader = DrawingRead (*)(std::string_view, std::string_view, const DrawingOptions&);

// The kinds of drawing make reads, by the name --from and the extension give them.
struct DrawingKind {
    // Without a dot, as it is compared with both the value of --from and a file's extension.
    std::string_view name;
    DrawingReader read;
};

// An entry here is enough for --from and the extensions to know a new kind, since KIND_NAMES and
// kindNamed follow the table. The help text, the description of --from and the message for an
// unknown kind list the kinds by hand and must be kept in step.
constexpr DrawingKind DRAWING_KINDS[] = {
    {"txt", readTextDrawing},
    {"ans", readAnsiArt},
    {"bin", readBinaryText},
    {"xb", readXBin},
};

// The names --from takes, in the table's order.
constexpr auto KIND_NAMES = [] {
    std::array<std::string_view, std::size(DRAWING_KINDS)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = DRAWING_KINDS[i].name;
    return names;
}();

// The text repeats rules that are decided in code, such as the default character of --fields and
// what placeForField accepts, so a change to either needs one here too.
constexpr CommandHelp HELP = {
    .operands = "SOURCE FORM",
    .about =
        "Makes the screen image FORM.SCR (25 rows of 80 cells, no blink) from a drawing. The\n"
        "kind of SOURCE is its extension, in either case, or --from:\n"
        "  .txt  UTF-8 text as a text editor writes it, or as programs print it: one line a\n"
        "        row, a tab to the next multiple of 8, every character one with a code page\n"
        "        437 form (the glyphs scrkit show prints for 01h-1Fh and 7Fh as well), SGR\n"
        "        sequences (ESC [ ... m: 0, 1, 22, 5, 25, 7, 27, 30-37, 39, 40-47, 49, 90-97,\n"
        "        100-107, 38/48;5;N and 38/48;2;R;G;B) for colours, and ESC[K, which erases\n"
        "        to the end of the row in the background colour\n"
        "  .ans  ANSI art: code page 437 bytes with SGR, cursor moves, 2J and K, and a SAUCE\n"
        "        record; unknown sequences are skipped with a warning\n"
        "  .bin  binary text: character and attribute pairs, 160 bytes a row\n"
        "  .xb   XBin, raw or compressed; its own palette and font are not kept\n"
        "SOURCE - is standard input, and needs --from. A drawing wider than 80 columns or\n"
        "longer than 25 rows is refused unless --crop; a smaller one leaves the rest blank.\n"
        "Bold brightens a colour of 30-37 (in .ans the default colour too), never one of\n"
        "38;5;N or 38;2;R;G;B. A bright background becomes its dark form, and blink is\n"
        "dropped, each counted in a warning on standard error. RGB colours take the nearest\n"
        "of the 16. A character without a code page 437 form is refused, or with --nearest\n"
        "drawn as a near one (heavy and rounded box drawing as light, quadrant blocks as half\n"
        "or full blocks, typographic dashes and quotes as - ' and \"), each said once as a\n"
        "warning. Every problem of a drawing is listed as FILE:LINE:COLUMN, the column\n"
        "counted in cells of the screen.\n"
        "\n"
        "FORM is named as in the other commands (FORM, form.scr and sub/FORM.DEF name a\n"
        "form); an existing FORM.SCR is replaced as a whole, found whatever its case. With\n"
        "--fields, each run of CHAR cells on a row (default _) becomes a field of FORM.DEF,\n"
        "left to right and top to bottom: not numeric, not necessary, no default; runs that\n"
        "break the designer's rules (at most 20 fields, rows 1 to 24, no two touching) are\n"
        "refused with the list. Both files are then replaced together or not at all, and\n"
        "FORM.fields.json goes beside them, each field named after its label (\"Date of\n"
        "birth\" gives date_of_birth), so that its records, JSON keys and columns have names\n"
        "SQL need not quote.\n"
        "Without --fields an existing FORM.DEF is kept and checked against the new image,\n"
        "its problems shown as warnings, and a warning counts its fields that no longer lie\n"
        "on blanks (or _) or on cells in the field colour the old image gave them. Nothing\n"
        "is written when anything is refused.\n",
    .notes =
        "COLOUR is 0 to 15 or a name: black, blue, green, cyan, red, magenta, brown,\n"
        "light-grey, dark-grey, light-blue, light-green, light-cyan, light-red,\n"
        "light-magenta, yellow, white.\n",
};

// The pointer leads into the constant table, so it stays valid for the whole run and nobody owns
// it; an unknown name gives nullptr.
const DrawingKind* kindNamed(std::string_view name) {
    for (const DrawingKind& kind : DRAWING_KINDS) {
        if (console::equalIgnoringAsciiCase(kind.name, name)) return &kind;
    }
    return nullptr;
}

// The kind a file name's extension gives, or nothing.
const DrawingKind* kindOfFile(std::string_view path) {
    const std::string_view extension = console::extensionOf(path);
    return extension.empty() ? nullptr : kindNamed(extension);
}

// The CP437 byte of the one character text holds, or nothing.
std::optional<std::uint8_t> fieldCharacterOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const console::Utf8Decoded decoded = console::decodeUtf8(text);
    // Comparing the length refuses longer text: "ab" decodes to one character of 1 byte out of 2,
    // while "é" uses both of its 2 bytes and gives 82h.
    if (decoded.status != console::Utf8Status::Character || decoded.length != text.size()) {
        return std::nullopt;
    }
    return cp437ByteFor(decoded.codePoint);
}

// The values of make's options as given.
struct OptionValues {
    // An empty optional means the option was not given, which readRequest tells apart from an
    // empty value: --fields with an empty value is a usage error, not a run without fields.
    std::optional<std::string> from;
    std::optional<std::string> fg;
    std::optional<std::string> bg;
    std::optional<std::string> fields;
};

// What the command line asks for, once its values are read.
struct MakeRequest {
    // Points into DRAWING_KINDS. It is never null once readRequest has succeeded, and makeCommand
    // calls through it without another check.
    const DrawingKind* kind = nullptr;
    // Filled from two sides: the command line's flags set crop and nearest directly, and
    // readRequest sets the two colours. A colour not given keeps the value DrawingOptions starts
    // with.
    DrawingOptions drawing;
    std::optional<std::uint8_t> fieldCharacter;  // with --fields
    bool force = false;
};

// Sets colour to the one text names, when it is given; false when it names none.
bool readColour(const std::optional<std::string>& text, int& colour) {
    // An option not given is no error and leaves colour as it was, so the default survives.
    if (!text) return true;
    const std::optional<int> number = colourNamed(*text);
    if (number) colour = *number;
    return number.has_value();
}

// Reads the values of the options into request; returns the exit status of a usage error.
std::optional<int> readRequest(const CommandLine& line, const OptionValues& values,
                               MakeRequest& request) {
    // readColour fails only for a value that was given, so values.fg can be dereferenced in the
    // message; the same holds for values.bg below.
    if (!readColour(values.fg, request.drawing.colours.foreground)) {
        return usageError(line.name,
                          "--fg takes a COLOUR 0 to 15 or its name, not '" + *values.fg + "'");
    }
    if (!readColour(values.bg, request.drawing.colours.background)) {
        return usageError(line.name,
                          "--bg takes a COLOUR 0 to 15 or its name, not '" + *values.bg + "'");
    }
    if (values.fields) {
        request.fieldCharacter = fieldCharacterOf(*values.fields);
        if (!request.fieldCharacter) {
            return usageError(line.name,
                              "--fields takes one character with a code page 437 form, "
                              "not '" +
                                  *values.fields + "'");
        }
    }
    // Without --fields an existing .DEF is kept and the image is replaced anyway, so --force would
    // have nothing to do; it is refused instead of being ignored.
    if (request.force && !values.fields) {
        return usageError(line.name, "--force goes with --fields");
    }
    const std::string& source = line.operands[0];
    // A given --from wins over the extension: art.txt with --from ans is read as ANSI art.
    request.kind = values.from ? kindNamed(*values.from) : kindOfFile(source);
    // Asked before the general case, because for standard input the advice to name the file .txt
    // or .ans would be of no use.
    if (request.kind == nullptr && source == "-") {
        return usageError(line.name, "standard input needs --from");
    }
    if (request.kind == nullptr) {
        return usageError(line.name, source +
                                         ": unknown kind of drawing; name it .txt, .ans, "
                                         ".bin or .xb, or give --from");
    }
    return std::nullopt;
}

// True when the cell at (row, col) of the new image is a place for a field: a blank (20h,
// 00h or FFh), a _ as drawings mark such places, or in the field colour that the cell of the
// old image, when there is one, gave it (as scrkit show paints fields).
bool placeForField(const forms::Screen& image, const std::optional<forms::Screen>& oldImage,
                   int row, int col) {
    // The index of the cell's character byte; its attribute is the byte after it.
    const std::size_t at = forms::cellAt(row, col);
    const std::uint8_t character = image[at];
    if (character == ' ' || character == 0x00 || character == 0xFF || character == '_') {
        return true;
    }
    // Compares the whole attribute with the one fieldColours derives from the old cell, so a
    // drawing made from a screen with its fields painted still counts as having them in place.
    // Without an old image only the characters above count.
    return oldImage && image[at + 1] == forms::fieldColours((*oldImage)[at + 1]);
}

// The number of fields with a cell that is no place for a field on the new image.
int misplacedFields(const std::vector<forms::Field>& fields, const forms::Screen& image,
                    const std::optional<forms::Screen>& oldImage) {
    int misplaced = 0;
    for (const forms::Field& field : fields) {
        // A field at column 5 of length 3 has its columns 5, 6 and 7 tested.
        for (int col = field.col; col < field.col + field.length; ++col) {
            if (!placeForField(image, oldImage, field.row, col)) {
                ++misplaced;
                // One bad cell is enough; going on would count the same field again for each
                // further one.
                break;
            }
        }
    }
    return misplaced;
}

// Writes the image alone; an existing .DEF is then checked with it, its problems warnings,
// and its fields that no longer lie on places for fields counted in one.
int writeImage(const FormOutputFile& image, const std::string& content,
               const FormOutputFile& definitions, const std::string& formName,
               const std::optional<forms::Screen>& oldImage) {
    // When this fails the command ends before the kept .DEF is looked at, as there is no new image
    // to check it against.
    if (const int failure = console::replaceFile(image.path, content); failure != 0) {
        reportError(failureLine(image.shown, failure));
        return EXIT_BAD_DATA;
    }
    // exists was noted before anything was written. Without a .DEF there are no fields that the
    // new image could have displaced.
    if (!definitions.exists) return EXIT_OK;
    // Must come after the replacement: readForm reads the files from disk, so the kept fields are
    // checked against the image just written.
    const FormRead check = readForm(formName);
    if (!check.failure.empty()) reportError(check.failure);
    for (const std::string& problem : check.problems) reportError(problem);
    for (const std::string& warning : check.warnings) reportError(warning);
    const std::vector<forms::Field>& fields = check.form.fields;
    // check.form.screen is the new image and oldImage the one read before it was replaced. Two
    // misplaced fields out of five give "2 of its 5 fields no longer lie".
    if (const int misplaced = misplacedFields(fields, check.form.screen, oldImage); misplaced > 0) {
        reportError(definitions.shown + ": kept, but " + std::to_string(misplaced) + " of its " +
                    counted(static_cast<int>(fields.size()), "field") +
                    (misplaced == 1 ? " no longer lies" : " no longer lie") +
                    " on blanks or on cells in the field colour of the new image " +
                    "(--fields --force makes new ones)");
    }
    // The image is written by now, so whatever was said about the kept .DEF, even a failure to
    // read it, does not change the exit status.
    return EXIT_OK;
}

// The field table of the fields a drawing marks: each named after its label.
std::string namedFieldTable(const std::vector<forms::FieldRecord>& records,
                            const forms::Screen& screen) {
    std::vector<forms::Field> fields = forms::fieldsOf(records);
    // Has to come before namesFromLabels, which makes the names from the labels this step takes
    // from the screen.
    forms::labelFields(screen, fields);
    const std::vector<std::string> names = namesFromLabels(fields);
    // names runs parallel to fields: the name at index i belongs to the field at index i.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i].traits.given = true;
        fields[i].traits.name = names[i];
    }
    return fieldsJson(fields, true);
}

// Writes the fields the drawing marks, their field table and the image together: the table
// is staged first and put in place once the other two are.
int writeImageAndFields(const FormOutputFile& image, const std::string& content,
                        const FormOutputFile& definitions, const FormOutputFile& fieldTable,
                        const forms::Screen& screen, std::uint8_t fieldCharacter) {
    const DrawnFields fields = fieldsFromDrawing(screen, fieldCharacter, definitions.shown);
    // Every problem is listed, not just the first, and nothing has been staged or written yet, so
    // the form stays as it was.
    if (!fields.problems.empty()) {
        for (const std::string& problem : fields.problems) reportError(problem);
        return EXIT_BAD_DATA;
    }
    // Staging writes the table's content beside its target without touching the target. Doing it
    // first means that a table that cannot be written stops the command while .DEF and .SCR are
    // still the old ones.
    console::StagedFile stagedTable;
    if (const int failure =
            console::stageFile(fieldTable.path, namedFieldTable(fields.records, screen),
                               console::FileUse::Write, stagedTable);
        failure != 0) {
        reportError(failureLine(fieldTable.shown, failure));
        return EXIT_BAD_DATA;
    }
    const std::string records = forms::definitionsContent(fields.records);
    // The order of the two arguments matters below: the .DEF is the first file and the image the
    // second, which is how failedFile and FirstLeftNew are read.
    const console::PairReplace written =
        console::replaceFilePair({definitions.path, records, console::FileUse::Record},
                                 {image.path, content, console::FileUse::Write});
    if (written.failure == 0) {
        // The new .DEF and .SCR are in place from here on. A failure with the table is reported
        // and gives exit status 1, but does not take them back.
        const int failure = console::putStagedFileInPlace(stagedTable, console::FileUse::Write);
        // The directory is synced only after the table has been put in place, so that the change
        // of its entry reaches the disk before success is returned.
        if (failure == 0 &&
            console::syncDirectory(std::string(console::pathDirectory(stagedTable.target)))) {
            return EXIT_OK;
        }
        // A failure of 0 here means that the sync was what failed. It gives no code of its own, so
        // DEVICE_IO_ERROR stands in for it.
        reportError(
            failureLine(fieldTable.shown, failure != 0 ? failure : console::DEVICE_IO_ERROR));
        return EXIT_BAD_DATA;
    }
    // The pair was not replaced, so the staged table would describe fields the form does not have;
    // its temporary file is removed and an existing table stays.
    console::discardStagedFile(stagedTable);
    reportError(
        failureLine((written.failedFile == 1 ? definitions : image).shown, written.failure));
    // The .DEF had already been replaced when the image failed, and restoring it failed too. The
    // user is told, because the new fields now stand beside the old image.
    if (written.outcome == console::PairOutcome::FirstLeftNew) {
        reportError(definitions.shown + ": could not be put back; it holds the new fields");
    }
    return EXIT_BAD_DATA;
}

}  // namespace

// Returns the exit status. The steps run from cheap to costly: options, output names, existing
// files, the source, the drawing, and only then the writing, so that each refusal comes before any
// file of the form has changed.
int makeCommand(int argc, char** argv) {
    // The options below store what they read straight into values and request, so both must exist
    // before the table and outlive the reading of the command line.
    OptionValues values;
    MakeRequest request;
    const Option options[] = {
        withValue("--from", "KIND", values.from, "read SOURCE as txt, ans, bin or xb", KIND_NAMES),
        withValue("--fg", "COLOUR", values.fg,
                  "text without colours in this foreground (light-grey)"),
        withValue("--bg", "COLOUR", values.bg, "and this background (black)"),
        flag("--crop", request.drawing.crop, "keep rows 1 to 25 and columns 1 to 80"),
        flag("--nearest", request.drawing.nearest,
             "draw a character code page 437 lacks as a near one"),
        withOptionalValue("--fields", "CHAR", "_", values.fields,
                          "write FORM.DEF with a field for each run of CHAR on a row"),
        flag("--force", request.force,
             "with --fields: replace an existing FORM.DEF (and FORM.fields.json)"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    // Set when the command line alone settles the run, as --help does; its value is then the exit
    // status.
    if (line.finished) return *line.finished;
    if (const auto usage = readRequest(line, values, request)) return *usage;

    // Drops the extension of a form's file, so sub/FORM.DEF gives sub/FORM, and the three output
    // names below are all built from that.
    const std::string baseName = console::baseNameOf(line.operands[1]);
    const FormOutputFile image = formOutputFile(baseName + ".SCR", console::FileUse::Write);
    const FormOutputFile definitions = formOutputFile(baseName + ".DEF", console::FileUse::Record);
    const bool writesFields = request.fieldCharacter.has_value();
    // The .DEF's name matters only when it is written.
    const std::string& nameFailure =
        image.failure.empty() && writesFields ? definitions.failure : image.failure;
    if (!nameFailure.empty()) {
        reportError(nameFailure);
        return EXIT_BAD_DATA;
    }
    // Resolved even without --fields, but a refused name counts only when the table is to be
    // written.
    const FormOutputFile fieldTable =
        formOutputFile(fieldTableFileName(baseName), console::FileUse::Write);
    if (writesFields && !fieldTable.failure.empty()) {
        reportError(fieldTable.failure);
        return EXIT_BAD_DATA;
    }
    // The .DEF is asked about before the table, and either one alone stops the command. This comes
    // before the source is read, so standard input is not consumed for a run that would be refused
    // anyway.
    for (const FormOutputFile* kept : {&definitions, &fieldTable}) {
        if (writesFields && kept->exists && !request.force) {
            reportError(kept->shown + ": exists; --force replaces it");
            return EXIT_BAD_DATA;
        }
    }

    // The limit, 64 << 20, is 67,108,864 bytes; a larger source comes back as a failure.
    const InputBytes source = readInput(line.operands[0], SOURCE_LIMIT);
    if (!source.failure.empty()) {
        reportError(source.failure);
        return EXIT_BAD_DATA;
    }
    const DrawingRead drawn = request.kind->read(source.bytes, source.name, request.drawing);
    // The first error decides; the further ones are only listed after it, so that all known
    // problems can be mended in one go.
    if (drawn.error) {
        reportError(drawn.error->message);
        for (const DrawingError& error : drawn.furtherErrors) reportError(error.message);
        return EXIT_BAD_DATA;
    }
    for (const std::string& warning : drawn.warnings) reportError(warning);

    // The old image gives the colours the kept fields' cells show in (when it can be read).
    std::optional<forms::Screen> oldImage;
    // Needed only when fields are kept: with --fields the .DEF is made anew, and without a .DEF
    // there are no fields to compare.
    if (!writesFields && definitions.exists && image.exists) {
        // false leaves the .DEF unread, as only the colours are wanted. An old image that cannot
        // be read is no error here: it is about to be replaced, and oldImage just stays empty.
        if (const FormRead old = readForm(line.operands[1], false); old.failure.empty()) {
            oldImage = old.form.screen;
        }
    }
    // The cast only views the screen's unsigned bytes as chars, without copying or changing them.
    const std::string content = console::imageFileBytes(
        std::string_view(reinterpret_cast<const char*>(drawn.screen.data()), drawn.screen.size()));
    // A signal that ends the program while the files are written removes their temporary files.
    console::handleEndingSignals({}, -1);
    if (!writesFields) {
        // Passes the form's name as given, since writeImage has readForm resolve it again to find
        // the pair on disk.
        return writeImage(image, content, definitions, line.operands[1], oldImage);
    }
    // Dereferencing fieldCharacter is sound here because writesFields is true exactly when it
    // holds a value.
    return writeImageAndFields(image, content, definitions, fieldTable, drawn.screen,
                               *request.fieldCharacter);
}

}  // namespace kit
