// scrkit define FORM [TABLE]: a form's field definitions written from a table in the formats
// scrkit fields prints.
#pragma once

namespace kit {

// Runs the define subcommand (argv[0] is "define"); returns the exit status.
int defineCommand(int argc, char** argv);

}  // namespace kit
