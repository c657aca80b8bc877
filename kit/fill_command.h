// scrkit fill: data entry on a designed form, the records out as JSON Lines or CSV.
#pragma once

namespace kit {

// Runs `scrkit fill FORM [-o FILE] [--csv] [--repeat]` (argv[0] is "fill"); returns the
// exit status.
int fillCommand(int argc, char** argv);

}  // namespace kit
