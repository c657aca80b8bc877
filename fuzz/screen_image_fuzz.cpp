// Random screen image files through loadImage. The input's first two bytes are the
// display-memory offset to load at (a little-endian word, taken modulo a little more than
// the display memory so that offsets beyond it come up too); the rest is the file.
// Checked: only the bytes the file's length word covers change, and they take the file's
// data; nothing else of the console state changes; the failure stop comes exactly when the
// file is short or does not fit, with "Bad file mode" (or "Illegal function call" for an
// offset beyond the memory); the file is closed again.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/failure_stop.h"
#include "console/screen_image_file.h"
#include "console/text_screen.h"
#include "fuzz/fuzz_support.h"

namespace {

using console::ConsoleState;
using console::MEMORY_BYTES;

constexpr int OFFSET_RANGE = MEMORY_BYTES + 64;

// The lowest free descriptor number: the same before and after when no file was left open.
int lowestFreeDescriptor() {
    const int fd = ::dup(STDIN_FILENO);
    ::close(fd);
    return fd;
}

// A console state that is not the one at program start, so that any change shows.
void prepareConsole() {
    console::resetConsole();
    ConsoleState& state = console::console();
    for (std::size_t i = 0; i < state.memory.size(); ++i) {
        state.memory[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    state.activePage = 2;
    state.visiblePage = 1;
    state.cursors[0] = {12, 40};
    state.cursors[2] = {25, 81};
    state.foreground = 14;
    state.background = 1;
    state.attribute = 0x1E;
    state.cursorVisible = true;
    state.startLine = 3;
    state.stopLine = 9;
}

bool sameCursors(const ConsoleState& a, const ConsoleState& b) {
    for (std::size_t page = 0; page < a.cursors.size(); ++page) {
        if (a.cursors[page].row != b.cursors[page].row) return false;
        if (a.cursors[page].col != b.cursors[page].col) return false;
    }
    return true;
}

// Everything but the display memory is as it was.
bool restUnchanged(const ConsoleState& before, const ConsoleState& after) {
    return before.activePage == after.activePage && before.visiblePage == after.visiblePage &&
           sameCursors(before, after) && before.foreground == after.foreground &&
           before.background == after.background && before.attribute == after.attribute &&
           before.cursorVisible == after.cursorVisible && before.startLine == after.startLine &&
           before.stopLine == after.stopLine && before.functionKeyLine == after.functionKeyLine &&
           before.editorCursorShown == after.editorCursorShown &&
           before.echoToStdout == after.echoToStdout;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::catchEndings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int offset = (data[0] | (data[1] << 8)) % OFFSET_RANGE;
    const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string path = fuzz::scratchDirectory() + "/IMAGE.SCR";
    fuzz::writeFile(path, file);

    prepareConsole();
    const ConsoleState before = console::console();
    const int freeDescriptor = lowestFreeDescriptor();
    int failure = 0;
    const ConsoleState* afterLoad = &console::console();
    try {
        console::loadImage(path, offset);
    } catch (const fuzz::ProgramEnded& ended) {
        FUZZ_CHECK(ended.status == console::EXIT_FAILURE_STOP);
        failure = ended.failure;
        afterLoad = &fuzz::consoleAtFailure();  // before the ending put the console back
    }
    const ConsoleState& after = *afterLoad;
    FUZZ_CHECK(lowestFreeDescriptor() == freeDescriptor);
    FUZZ_CHECK(restUnchanged(before, after));

    // What the file asks for, and what may change.
    const int headerBytes = console::IMAGE_HEADER_BYTES;
    int expectedFailure = 0;
    bool fits = true;
    const int first = offset;  // the bytes from first up to end may take the file's data
    int end = offset;
    if (offset > MEMORY_BYTES) {
        expectedFailure = console::ILLEGAL_FUNCTION_CALL;
    } else if (static_cast<int>(file.size()) < headerBytes) {
        expectedFailure = console::BAD_FILE_MODE;
    } else {
        const int length =
            static_cast<std::uint8_t>(file[5]) | (static_cast<std::uint8_t>(file[6]) << 8);
        const int dataBytes = static_cast<int>(file.size()) - headerBytes;
        fits = length <= MEMORY_BYTES - offset;
        // A length beyond the memory may be refused or stored as far as it fits.
        end = offset + std::min({length, dataBytes, MEMORY_BYTES - offset});
        if (!fits || dataBytes < length) expectedFailure = console::BAD_FILE_MODE;
    }
    FUZZ_CHECK(failure == expectedFailure);

    for (int i = 0; i < MEMORY_BYTES; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i < first || i >= end) {
            FUZZ_CHECK(after.memory[at] == before.memory[at]);
        }
    }
    // Within the data's room: the data, except that a file too long for the memory may
    // leave a stretch unchanged after what it stored.
    int i = first;
    const std::uint8_t* image = reinterpret_cast<const std::uint8_t*>(file.data()) + headerBytes;
    while (i < end && after.memory[static_cast<std::size_t>(i)] == image[i - offset]) ++i;
    if (fits) FUZZ_CHECK(i == end);
    for (; i < end; ++i) {
        FUZZ_CHECK(after.memory[static_cast<std::size_t>(i)] ==
                   before.memory[static_cast<std::size_t>(i)]);
    }
    return 0;
}
