// scrkit make SOURCE FORM: a form's screen image (and with --fields its field definitions)
// made from a text drawing, ANSI art, binary text or XBin.
#pragma once

namespace kit {

// Runs the make subcommand (argv[0] is "make"); returns the exit status.
int makeCommand(int argc, char** argv);

}  // namespace kit
