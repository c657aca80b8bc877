// The end of a program turned into an exception, for the unit tests and the fuzz targets:
// where the code under test would exit (a normal end, a failure stop, a break), the console's
// end hook throws ProgramEnded back to the test's own code. Header-only; console headers only.
#pragma once

#include "console/failure_stop.h"

namespace testsupport {

// The ending the code under test asked for: its exit status, and the failure number when it
// was a failure stop (0 otherwise).
struct ProgramEnded {
    int status;
    int failure = 0;
};

// Called at an ending, before ProgramEnded is thrown; false lets the process exit instead.
using EndingCheck = bool (*)(int status);

namespace program_ending_detail {
inline int lastFailure = 0;
inline EndingCheck endingCheck = nullptr;
inline console::FailureObserver failureCheck = nullptr;

inline void rememberFailure(int number) {
    lastFailure = number;
    if (failureCheck) failureCheck(number);
}

inline void throwEnding(int status) {
    const int failure = lastFailure;
    lastFailure = 0;
    if (endingCheck && !endingCheck(status)) return;
    throw ProgramEnded{status, failure};
}
}  // namespace program_ending_detail

// From now on every ending throws ProgramEnded where it would exit. check, when given, is
// asked first at each ending; atFailure is called first at each failure stop (it may look at
// the console before the ending puts it back, or throw itself).
inline void catchEndings(EndingCheck check = nullptr,
                         console::FailureObserver atFailure = nullptr) {
    program_ending_detail::lastFailure = 0;
    program_ending_detail::endingCheck = check;
    program_ending_detail::failureCheck = atFailure;
    console::setFailureObserver(program_ending_detail::rememberFailure);
    console::setEndHook(program_ending_detail::throwEnding);
}

// Endings exit the process again.
inline void releaseEndings() {
    console::setEndHook(nullptr);
    console::setFailureObserver(nullptr);
    program_ending_detail::endingCheck = nullptr;
    program_ending_detail::failureCheck = nullptr;
}

}  // namespace testsupport
