#include "kit/fill_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/path_parts.h"
#include "console/platform.h"
#include "console/terminal_mode.h"
#include "console/text_screen.h"
#include "kit/cli/command_line.h"
#include "kit/cli/diagnostics.h"
#include "kit/default_notes.h"
#include "kit/fill_session.h"
#include "kit/form_loader.h"
#include "kit/form_names.h"
#include "kit/records/record_stream.h"

namespace kit {

namespace {

constexpr CommandHelp HELP = {
    .operands = "FORM",
    .about =
        "Runs data entry on the form: the screen as designed, each field filled in with its\n"
        "default value. Tab, Enter or Down go to the next field, Shift+Tab or Up back. Typing\n"
        "replaces a field's text until an editing key is pressed: Left, Right, Home, End,\n"
        "Backspace, Del, Ins and Ctrl-U edit the field. Enter on the last field or F10 submits\n"
        "the record once every necessary field is filled and every numeric one holds a number;\n"
        "Esc or Ctrl-C cancels it; F1 shows the keys. A default value that its field would\n"
        "refuse (not a number in a numeric field, a control code) is not shown, and said so on\n"
        "standard error; a form without fields is refused.\n"
        "\n"
        "Records are written as JSON Lines, one object of label and text a line, to standard\n"
        "output: each as it is submitted when standard output is a pipe or a file, else when\n"
        "the program ends. With -o each record is written to FILE as it is submitted, in the\n"
        "format --format names or else FILE's name: SQLite for .db, .sqlite or .sqlite3, one\n"
        "row of a table with a TEXT column per label, committed in a transaction of its own;\n"
        "CSV for .csv; else JSON Lines. The form is drawn on the terminal, also when standard\n"
        "output is a pipe or a file; keys may come from a pipe as well (byte 0 and a scan code\n"
        "for extended keys). With no terminal to draw on, what each box says and each\n"
        "character a field refuses goes to standard error as well.\n",
    .notes =
        "An SQLite database keeps a -wal and a -shm file beside it while it is used; it must be\n"
        "on a local disk, not on a network file system.\n"
        "\n"
        "Exit status: 0 when the records were written, 1 when the record was cancelled, the\n"
        "keys ended before it was written, or a file could not be read or written; 2 usage.\n",
};

// The terminal the form is drawn on: standard output when it is one, else the controlling
// terminal when the keys come from it; -1 when there is none to draw on.
int drawingOutput() {
    if (::isatty(STDOUT_FILENO) == 1) return STDOUT_FILENO;
    if (::isatty(STDIN_FILENO) != 1) return -1;
    return ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// Puts the terminal back as it was before the form was shown.
void leaveScreen() {
    console::hideEditorCursor();
    console::stopTone();
    console::restoreTerminal();
}

// The values of --format, and the formats they name in the same order.

// The options that choose where and how the records are written.
struct OutputChoice {
    std::optional<std::string> path;    // -o
    std::optional<std::string> format;  // --format
    bool csv = false;                   // --csv
    std::optional<std::string> table;   // --table
};

// The format the options give: --format or --csv, else the name of the -o file.
RecordFormat chosenFormat(const OutputChoice& choice) {
    if (choice.format) return recordFormatNamed(*choice.format).value_or(RecordFormat::JsonLines);
    if (choice.csv) return RecordFormat::Csv;
    return choice.path ? recordFormatForPath(*choice.path) : RecordFormat::JsonLines;
}

// The usage error of options that do not go together, or "".
std::string choiceError(const OutputChoice& choice, RecordFormat format) {
    if (choice.csv && choice.format && *choice.format != "csv") {
        return "--csv and --format=" + *choice.format + " name two formats";
    }
    if (!choice.path && format == RecordFormat::Sqlite) return "--format=sqlite needs -o FILE";
    if (!choice.path && choice.table) return "--table needs -o FILE";
    if (choice.table && format != RecordFormat::Sqlite) {
        return "--table is for an SQLite FILE (.db, .sqlite, .sqlite3 or --format=sqlite)";
    }
    return "";
}

}  // namespace

int fillCommand(int argc, char** argv) {
    OutputChoice choice;
    bool repeat = false;
    const Option options[] = {
        withValue("-o", "FILE", choice.path,
                  "write each record to FILE when it is submitted, on disk before the next key; "
                  "a FILE that is not empty must hold this form's records in the same format, "
                  "and the form's own .SCR and .DEF are refused"),
        withValue("--format", "FORMAT", choice.format,
                  "jsonl, csv or sqlite: the format of the records, whatever FILE's name",
                  RECORD_FORMAT_NAMES),
        flag("--csv", choice.csv,
             "the same as --format=csv: CSV (RFC 4180), a header line of labels when FILE is "
             "new or empty"),
        withValue("--table", "NAME", choice.table,
                  "the table of an SQLite FILE, made when missing (default: FORM's name without "
                  "its directories)"),
        flag("--repeat", repeat,
             "the form again after each record, until Esc on an unchanged form"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    if (line.finished) return *line.finished;
    const RecordFormat format = chosenFormat(choice);
    if (const std::string error = choiceError(choice, format); !error.empty()) {
        return usageError(line.name, error);
    }
    if (choice.path && reportOwnFile(line.operands[0], *choice.path)) return EXIT_USAGE;

    RecordOutput output;
    output.format = format;
    const auto form = loadFormToKeyInto(line.operands[0]);
    if (!form) return EXIT_BAD_DATA;
    if (choice.path) {
        const std::string table = choice.table.value_or(defaultRecordTable(*form));
        if (const std::string refusal =
                openRecordOutput(output, *form, *choice.path, format, table);
            !refusal.empty()) {
            reportError(*choice.path + ": " + refusal);
            return EXIT_BAD_DATA;
        }
    }

    const int drawnOn = drawingOutput();
    // Records leave as they are submitted, unless the form is drawn over them.
    if (!output.toFile && drawnOn != STDOUT_FILENO) streamRecordsToStandardOutput(output.file);

    console::setTerminalOutput(drawnOn);
    console::startConsole(argc, argv, "SCRKIT");
    console::setBellForUnmappedCharacters(true);
    const FillSettings settings{repeat, !console::outputIsTerminal()};
    const std::vector<std::string> notes = defaultNotes(*form);
    if (settings.reasonsToStandardError) reportErrors(notes);
    const FillEnd end = runFillSession(*form, output, settings);
    leaveScreen();
    if (!settings.reasonsToStandardError) reportErrors(notes);
    if (output.toFile) closeRecordOutput(output);

    int status = end == FillEnd::Finished ? EXIT_OK : EXIT_BAD_DATA;
    if (!output.toFile) {
        // The kept records are written here, and no more by a signal's ending.
        console::holdEndingSignals(true);
        console::setEndingOutput({});
        if (writeOutput(output.kept) != EXIT_OK) status = EXIT_BAD_DATA;
        console::holdEndingSignals(false);
    }
    if (repeat) {
        const std::string where = output.toFile ? output.path : std::string("standard output");
        std::fprintf(stderr, "%s\n", writtenCountLine(output.written, where).c_str());
    }
    if (end == FillEnd::KeysEnded) reportError("keys ended before the record was submitted");
    if (end == FillEnd::KeysEndedUnwritten) {
        reportError("keys ended; the record on the form was not written");
    }
    return status;
}

}  // namespace kit
