#include "console/platform.h"

#include <unistd.h>

#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/text_screen.h"

namespace console {

namespace {
bool stdinTerminal = false;
bool stdoutTerminal = false;
}  // namespace

void startConsole(int argc, char** argv, std::string_view name) {
    setCommandLine(argc, argv);
    setModuleName(name);
    stdinTerminal = ::isatty(STDIN_FILENO) == 1;
    stdoutTerminal = ::isatty(STDOUT_FILENO) == 1;
    console().echoToStdout = !stdoutTerminal;
}

bool inputIsTerminal() {
    return stdinTerminal;
}
bool outputIsTerminal() {
    return stdoutTerminal;
}

void refreshDisplay() {}

void restoreTerminal() {}

void registerTemporaryFile(const char*) {}

void unregisterTemporaryFile() {}

}  // namespace console
