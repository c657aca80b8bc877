// scrkit fill: data entry on a designed form, the records out as JSON Lines, CSV or rows of
// an SQLite table.
#pragma once

namespace kit {

// Runs `scrkit fill FORM [-o FILE] [--format=FORMAT] [--csv] [--table=NAME] [--repeat]`
// (argv[0] is "fill"); returns the exit status.
int fillCommand(int argc, char** argv);

}  // namespace kit
