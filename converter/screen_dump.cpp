#include "converter/screen_dump.h"

#include <cerrno>
#include <string>

#include "console/dos_names.h"
#include "console/failure_stop.h"
#include "console/held_files.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/posix_io.h"
#include "console/text_screen.h"

namespace converter {

namespace {

ConverterState theState;

// Reads exactly count bytes, or stops the program: "Input past end of file" when the file
// ends first, "Path/File access error" ("Permission denied" for a lock) when reading fails.
void readExactly(int fd, char* into, std::size_t count) {
    const long got = console::readAll(fd, into, count);
    if (got < 0) {
        const bool locked = errno == EAGAIN || errno == EWOULDBLOCK;
        console::stopWithFailure(locked ? console::PERMISSION_DENIED
                                        : console::PATH_FILE_ACCESS_ERROR);
    }
    if (static_cast<std::size_t>(got) < count) console::stopWithFailure(console::INPUT_PAST_END);
}

}  // namespace

ConverterState& converterState() {
    return theState;
}

void openDump() {
    ConverterState& s = theState;
    s.dumpName = console::commandTail();
    if (s.dumpName.empty())
        s.dumpName = console::readItem("Please enter filename to be displayed: ");

    if (console::isDosDeviceName(s.dumpName)) console::stopWithFailure(console::DEVICE_UNAVAILABLE);
    const console::OpenedFile dump = console::openForReading(s.dumpName);
    if (dump.failure != 0) console::stopWithFailure(dump.failure);
    // The dump stays open until the program ends; the ending closes it.
    s.dumpFd = dump.fd;
    console::holdOpenFile(dump.fd);

    s.dumpName = console::baseNameOf(s.dumpName);
}

void readDumpRow(std::string& charRow, std::string& attrRow) {
    charRow.clear();
    attrRow.clear();
    char block[DUMP_BLOCK_BYTES];
    readExactly(theState.dumpFd, block, sizeof block);
    for (int j = 0; j < DUMP_BLOCK_BYTES; j += 2) {
        charRow += block[j];
        attrRow += block[j + 1];
    }
}

void paintRow(const std::string& charRow, const std::string& attrRow, int row) {
    // Ctrl-T while the name was typed may have turned the function-key line on, and locate
    // would then refuse row 25; the dump owns that row, so the line is switched off.
    console::console().functionKeyLine = false;
    for (std::size_t column = 1; column <= charRow.size(); ++column) {
        const int a = static_cast<unsigned char>(attrRow[column - 1]);
        const int bg = a / 16;
        const int fg = a - 16 * bg;
        console::locate(row, static_cast<int>(column));
        console::setColors(fg, bg);
        console::write(std::string_view(&charRow[column - 1], 1));
    }
}

}  // namespace converter
