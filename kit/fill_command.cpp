/*
 * Runs one data entry session from the command line to the exit status. The options fill an output
 * choice, the form is loaded, a terminal to draw on is picked and the record store is opened, all
 * before the screen is taken, so that a refusal at one of these steps is reported on an untouched
 * terminal. The session then works on the form and the store; afterwards the terminal is restored,
 * the store closed and the held records written, in that order. Records that the form would be
 * drawn over collect in one string, which the ending by a signal can also write.
 */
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
#include "kit/fill_keys.h"
#include "kit/fill_session.h"
#include "kit/form_loader.h"
#include "kit/form_names.h"
#include "kit/records/record_store.h"

namespace kit {

namespace {

constexpr CommandHelp HELP_TEXT = {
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
        "format --format names or else FILE's name (see --format): in a database one row of a\n"
        "table with a TEXT column per label, committed in a transaction of its own. The form\n"
        "is drawn on the terminal, also when standard output is a pipe or a file; keys may\n"
        "come from a pipe as well (byte 0 and a scan code for extended keys). With no terminal\n"
        "to draw on, what each box says and each character a field refuses goes to standard\n"
        "error as well.\n"
        "\n"
        "F7 finds records of -o FILE by example: the fields go blank, criteria go into them\n"
        "(42; 309,507; 10..50; ~part; = for empty: as scrkit records --find takes them) and\n"
        "F10 finds the records that meet them all, in Browse mode: PgDn and PgUp page through\n"
        "them; F10 saves a change to the record shown, F8 deletes it, each only while it is\n"
        "still as shown (in a database; the lines of a JSON Lines or CSV file are not changed\n"
        "in place). With no terminal to draw on, each change and delete is told on standard\n"
        "error with the values it replaced.\n"
        "\n"
        "A form with a field table (FORM.fields.json; see scrkit(1)) takes any character its\n"
        "fields' types allow, piped keys as UTF-8, and says each refusal in words on row 25\n"
        "(in a terminal of 24 rows on the lowest row without a field); F1 also shows the\n"
        "field's help, F4 lists a choice field's values (Down and Up turn its pages; a number\n"
        "or a value's beginning and Enter picks one), F5 copies the field's value from the\n"
        "last record submitted; the cursor runs on from a full field that says autoskip. Its\n"
        "records carry the fields' names and typed values.\n",
    .notes =
        "An SQLite database keeps a -wal and a -shm file beside it while it is used; it must be\n"
        "on a local disk, not on a network file system.\n"
        "A PostgreSQL table (-o postgresql://USER@HOST/DATABASE) also has an id and an\n"
        "entered_at column; keep its password in ~/.pgpass or PGPASSWORD, not in -o, which the\n"
        "process list shows, and use sslmode=verify-full across a network.\n"
        "\n"
        "Exit status: 0 when the records were written, 1 when the record was cancelled, the\n"
        "keys ended before it was written, or a file could not be read or written; 2 usage.\n",
};

// The help: the keys of each mode from their one table after the notes.
const CommandHelp& fillHelp() {
    // The key listing goes in front of the fixed notes. It ends in a newline of its own, so the
    // one added here leaves a blank line between the two.
    static const std::string notes = fillKeysText() + "\n" + std::string(HELP_TEXT.notes);
    // The help refers to the text of notes rather than owning it, so notes is static too and both
    // last until the program ends.
    static const CommandHelp help{HELP_TEXT.operands, HELP_TEXT.about, notes};
    return help;
}

// The terminal the form is drawn on: standard output when it is one, else the controlling
// terminal when the keys come from it; -1 when there is none to draw on.
int drawingOutput() {
    // Standard output is asked first. With keys typed at a terminal and output sent to a pipe, the
    // form goes to /dev/tty and the pipe carries nothing but records.
    if (::isatty(STDOUT_FILENO) == 1) return STDOUT_FILENO;
    if (::isatty(STDIN_FILENO) != 1) return -1;
    // A failed open gives -1 as well, so the caller treats it like having no terminal.
    return ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// Puts the terminal back as it was before the form was shown.
void leaveScreen() {
    console::hideEditorCursor();
    console::stopTone();
    console::restoreTerminal();
}

}  // namespace

int fillCommand(int argc, char** argv) {
    OutputChoice choice;
    bool repeat = false;
    // These rows write into choice while the command line is read, so choice has its values only
    // after readCommandLine.
    const auto output = outputOptionRows(choice);
    const Option options[] = {
        output[0],
        output[1],
        output[2],
        output[3],
        flag("--repeat", repeat,
             "the form again after each record, until Esc on an unchanged form"),
    };
    const CommandLine line = readCommandLine(argc, argv, fillHelp(), options);
    if (line.finished) return *line.finished;
    // The choice is checked as a whole once the options are in, before the form is loaded or an
    // output opened.
    if (const Failure error = outputChoiceError(choice)) return usageError(line.name, *error);
    hideOutputPassword(choice, argc, argv);
    // Comes before the store is opened for writing, so an output path that is the form's own file
    // ends the run with the form untouched.
    if (choice.path && reportOwnFile(line.operands[0], *choice.path)) return EXIT_USAGE;

    const auto form = loadFormToKeyInto(line.operands[0]);
    if (!form) return EXIT_BAD_DATA;
    const int drawnOn = drawingOutput();
    // Records leave as they are submitted, unless the form is drawn over them: then they are
    // kept, and a signal that ends the program writes them once the terminal is back.
    std::string kept;
    // Stays empty unless the records must be held back; the test of keep near the end relies on
    // that to know whether there is anything to write.
    KeptLines keep;
    // An output path or a form drawn on another descriptor needs no holding back. With "fill FORM
    // | cat" and keys from the terminal, drawnOn is the /dev/tty descriptor, so each record goes
    // straight into the pipe.
    if (!choice.path && drawnOn == STDOUT_FILENO) {
        keep = [&kept](std::string_view lines) {
            // Signals wait while kept grows and is registered again. One that ended the program
            // between the two steps would find the registered output without the newest lines, and
            // the append may also move the string's bytes.
            console::holdEndingSignals(true);
            kept += lines;
            console::setEndingOutput(kept);
            console::holdEndingSignals(false);
        };
    }
    RecordStore store;
    // The store is given the keep function, which refers to kept in this scope, so kept has to
    // outlive the store's last use of it.
    if (const Failure refusal = openRecordStore(store, choice, *form, StoreAccess::Write, keep)) {
        reportError(shownOutputPath(choice) + ": " + *refusal);
        return EXIT_BAD_DATA;
    }

    // The output descriptor is set before the console starts, and outputIsTerminal is asked after
    // both, so that the settings below follow the terminal chosen above.
    console::setTerminalOutput(drawnOn);
    console::startConsole(argc, argv, "SCRKIT");
    console::setBellForUnmappedCharacters(true);
    // The second value is true when there is no terminal to draw on; messages then go to standard
    // error too, since nobody can read the boxes.
    const FillSettings settings{repeat, !console::outputIsTerminal()};
    const std::vector<std::string> notes = defaultNotes(*form);
    // The notes are reported once, either here or after leaveScreen. With a form on the terminal
    // they wait, because lines on standard error would land in the middle of the drawn screen.
    if (settings.reasonsToStandardError) reportErrors(notes);
    const FillEnd end = runFillSession(*form, store, settings);
    // Comes before everything that prints below, so that messages and held records appear on the
    // restored terminal.
    leaveScreen();
    if (!settings.reasonsToStandardError) reportErrors(notes);
    closeRecordStore(store);

    // A session that ended in any way but Finished counts as a failure, even when earlier records
    // of a --repeat run were written.
    int status = end == FillEnd::Finished ? EXIT_OK : EXIT_BAD_DATA;
    if (keep) {
        // The kept records are written here, and no more by a signal's ending.
        console::holdEndingSignals(true);
        // The registered output is cleared before the write, and signals stay held until it is
        // done; otherwise a signal in between could write the same records twice or lose them.
        console::setEndingOutput({});
        // A failed write can only turn the status to failure; a cancelled session stays a failure
        // even when its earlier records are written well.
        if (writeOutput(kept) != EXIT_OK) status = EXIT_BAD_DATA;
        console::holdEndingSignals(false);
    }
    // The count goes to standard error, which keeps standard output to the records alone for a
    // program that reads them.
    if (repeat) {
        const std::string where = shownOutputPath(choice);
        std::fprintf(stderr, "%s\n", writtenCountLine(store.written, where).c_str());
    }
    // At most one of these three messages appears, as end holds a single value; each says what
    // became of the record in hand when the keys ran out.
    if (end == FillEnd::KeysEnded) reportError("keys ended before the record was submitted");
    if (end == FillEnd::KeysEndedUnsaved) {
        reportError("keys ended; the changes to the record found were not saved");
    }
    if (end == FillEnd::KeysEndedUnwritten) {
        reportError("keys ended; the record on the form was not written");
    }
    return status;
}

}  // namespace kit
