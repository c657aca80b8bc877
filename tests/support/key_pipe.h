// Keys for the code under test as redirected input gives them: written to a pipe that is
// closed after them, so that reading past them meets the end of the input.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

#include "console/keyboard.h"

namespace testsupport {

// The read end of the pipe the keyboard reads from, or -1.
struct KeyPipe {
    int readEnd = -1;

    // Replaces any keys not yet read by these; reading past them ends the input.
    void type(std::string_view keys) {
        close();
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        readEnd = ends[0];
        const ssize_t written = ::write(ends[1], keys.data(), keys.size());
        ::close(ends[1]);
        ASSERT_EQ(written, static_cast<ssize_t>(keys.size()));
        console::setKeyboardInput(readEnd);
    }
    // Closes the pipe; the keyboard is left to the caller.
    void close() {
        if (readEnd >= 0) ::close(readEnd);
        readEnd = -1;
    }
};

}  // namespace testsupport
