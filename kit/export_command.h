// scrkit export FORM OUTPUT: the form written as a picture, a web page, text or raw bytes.
#pragma once

namespace kit {

// Runs the export subcommand (argv[0] is "export"); returns the exit status.
int exportCommand(int argc, char** argv);

}  // namespace kit
