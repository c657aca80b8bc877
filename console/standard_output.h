// The copy of the screen's text sent to a redirected standard output, and what became of it:
// a reader that has gone (EPIPE) only ends the copy; any other write error is reported at the
// end of the run.
#pragma once

#include <string_view>

namespace console {

// Adds bytes to the redirected standard output (buffered); nothing once a write has failed.
void writeStandardOutput(std::string_view bytes);
// Sends what is buffered on; nothing once a write has failed.
void flushStandardOutput();
// True once a write to standard output has failed with an error other than EPIPE.
bool standardOutputFailed();

}  // namespace console
