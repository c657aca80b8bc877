// scrkit show: the form's screen on standard output, coloured on a terminal.
#pragma once

namespace kit {

// Runs "scrkit show" with argv[0] "show"; returns the exit status.
int showCommand(int argc, char** argv);

}  // namespace kit
