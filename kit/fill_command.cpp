#include "kit/fill_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/platform.h"
#include "console/terminal_mode.h"
#include "console/text_screen.h"
#include "kit/command_line.h"
#include "kit/default_notes.h"
#include "kit/diagnostics.h"
#include "kit/fill_session.h"
#include "kit/form_loader.h"
#include "kit/form_names.h"
#include "kit/record_file_kind.h"
#include "kit/record_stream.h"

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
        "the program ends. The form is drawn on the terminal, also when standard output is a\n"
        "pipe or a file; keys may come from a pipe as well (byte 0 and a scan code for extended\n"
        "keys). With no terminal to draw on, what each box says and each character a field\n"
        "refuses goes to standard error as well.\n",
    .notes =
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

std::string countLine(const RecordOutput& output) {
    return std::to_string(output.written) + (output.written == 1 ? " record" : " records") +
           " written to " + (output.toFile ? output.path : std::string("standard output"));
}

}  // namespace

int fillCommand(int argc, char** argv) {
    std::optional<std::string> recordPath;
    bool csv = false;
    bool repeat = false;
    const Option options[] = {
        withValue("-o", "FILE", recordPath,
                  "append each record to FILE when it is submitted, flushed to disk; a FILE "
                  "that is not empty must hold this form's records in the same format, and "
                  "the form's own .SCR and .DEF are refused"),
        flag("--csv", csv, "CSV (RFC 4180), a header line of labels when FILE is new or empty"),
        flag("--repeat", repeat,
             "the form again after each record, until Esc on an unchanged form"),
    };
    const CommandLine line = readCommandLine(argc, argv, HELP, options);
    if (line.finished) return *line.finished;
    if (recordPath && reportOwnFile(line.operands[0], *recordPath)) return EXIT_USAGE;

    RecordOutput output;
    output.csv = csv;
    const auto form = loadSoundForm(line.operands[0]);
    if (!form) return EXIT_BAD_DATA;
    if (form->fields.empty()) {
        reportError(form->name + ": the form has no fields; mark some with kovrix");
        return EXIT_BAD_DATA;
    }
    if (recordPath) {
        output.toFile = true;
        output.path = *recordPath;
        if (const int error = openRecordFile(output.path, output.file); error != 0) {
            reportError(output.path + ": " + std::strerror(error));
            return EXIT_BAD_DATA;
        }
        if (const std::string mismatch =
                checkRecordFileKind(output.file, output.path, *form, output.csv);
            !mismatch.empty()) {
            reportError(output.path + ": " + mismatch);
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
    if (output.toFile) closeRecordFile(output.file);

    int status = end == FillEnd::Finished ? EXIT_OK : EXIT_BAD_DATA;
    if (!output.toFile) {
        // The kept records are written here, and no more by a signal's ending.
        console::holdEndingSignals(true);
        console::setEndingOutput({});
        if (writeOutput(output.kept) != EXIT_OK) status = EXIT_BAD_DATA;
        console::holdEndingSignals(false);
    }
    if (repeat) std::fprintf(stderr, "%s\n", countLine(output).c_str());
    if (end == FillEnd::KeysEnded) reportError("keys ended before the record was submitted");
    if (end == FillEnd::KeysEndedUnwritten) {
        reportError("keys ended; the record on the form was not written");
    }
    return status;
}

}  // namespace kit
