// scrkit serve: the form as a live web form. The server is the program scrkit-serve, which
// this command becomes (the same process), so that no other command loads the HTTP library.
#pragma once

namespace kit {

// Replaces the process with scrkit-serve, found beside the running scrkit or else among the
// installed programs, with the command's arguments (argv[0] is "serve"); returns only when
// that fails, with the exit status.
int serveCommand(int argc, char** argv);

}  // namespace kit
