// scrkit check: every problem of a form's .SCR and .DEF, one line each.
#pragma once

namespace kit {

// Runs "scrkit check" with argv[0] "check"; returns the exit status.
int checkCommand(int argc, char** argv);

}  // namespace kit
