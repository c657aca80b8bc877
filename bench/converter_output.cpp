// What trellamo writes to a terminal for one dump, and how long a whole run on a terminal
// takes, against a naive output of the same screen that sends one cursor move and one full
// colour sequence before every cell.
// Usage: converter_output TRELLAMO DUMP [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/cga_palette.h"
#include "console/cp437.h"
#include "console/utf8.h"
#include "tests/support/process_run.h"
#include "tests/support/terminal_session.h"

namespace {

using namespace std::chrono_literals;

// Every cell on its own: cursor position, all colours anew, the glyph.
std::size_t naiveBytes(const std::string& dump, bool trueColour) {
    std::size_t total = 0;
    char sequence[96];
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            // The dump holds two bytes a cell, the character and then its attribute, in rows of
            // 160 bytes. Row 2, column 3 gives 160 + 4 = 164 for the character and 165 for the
            // attribute.
            const std::size_t at = static_cast<std::size_t>(160 * (row - 1) + 2 * (col - 1));
            // Bit 7 is dropped, which keeps the background below in 0 to 7: attribute 9Eh becomes
            // 1Eh, foreground 14 on background 1.
            const int attribute = static_cast<unsigned char>(dump[at + 1]) & 0x7F;
            const int fg = attribute & 15;
            const int bg = attribute >> 4;
            int n = 0;
            if (trueColour) {
                // snprintf returns the length without the closing zero, which is what a terminal
                // would be sent. With three-digit colour parts the longest sequence is 46
                // characters, well within the buffer.
                n = std::snprintf(sequence, sizeof sequence,
                                  "\x1b[%d;%dH\x1b[0;38;2;%d;%d;%d;48;2;%d;%d;%dm", row, col,
                                  console::CGA_PALETTE[fg].red, console::CGA_PALETTE[fg].green,
                                  console::CGA_PALETTE[fg].blue, console::CGA_PALETTE[bg].red,
                                  console::CGA_PALETTE[bg].green, console::CGA_PALETTE[bg].blue);
            } else {
                // A background code is the foreground code of the same colour plus 10, as 31 and
                // 41 for red.
                n = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH\x1b[0;%d;%dm", row, col,
                                  console::ANSI_FOREGROUND[fg], console::ANSI_FOREGROUND[bg] + 10);
            }
            char glyph[console::UTF8_MAX_BYTES];
            // Nothing is printed here: only the lengths count, and the encoded glyph is thrown
            // away.
            total += static_cast<std::size_t>(n) +
                     console::encodeUtf8(console::cp437Glyph(static_cast<std::uint8_t>(dump[at])),
                                         glyph);
        }
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: converter_output TRELLAMO DUMP [RUNS]\n");
        return 2;
    }
    const std::string trellamo = argv[1];
    const auto dump = testsupport::readFileBytes(argv[2]);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 50;
    // 4000 is 25 rows of 80 two-byte cells. naiveBytes reads up to offset 3999 without checking,
    // so a shorter dump must stop here; bytes past the screen are ignored there.
    if (!dump || dump->size() < 4000) {
        std::fprintf(stderr, "converter_output: %s is no screen dump\n", argv[2]);
        return 1;
    }
    testsupport::ScratchDirectory scratch;
    testsupport::writeFileBytes(scratch.path / "BENCH.DMP", *dump);

    std::printf("%-10s %14s %14s %8s %18s\n", "colours", "trellamo bytes", "naive bytes", "ratio",
                "run on a pty (ms)");
    for (const bool trueColour : {false, true}) {
        std::size_t written = 0;
        double totalMs = 0;
        for (int run = 0; run < runs; ++run) {
            // The clock starts before the session exists, so its set-up is part of the time; its
            // destruction at the end of the turn is not.
            const auto start = std::chrono::steady_clock::now();
            testsupport::TerminalSession session;
            testsupport::startSession(
                session,
                {trellamo, {"BENCH.DMP"}, scratch.path, 25, 80, trueColour ? "truecolor" : ""});
            if (testsupport::waitForExit(session, 10s) != 0) {
                std::fprintf(stderr, "converter_output: trellamo failed\n");
                return 1;
            }
            totalMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            // Each run overwrites this, so the table shows the last run's bytes beside the mean
            // time of all runs.
            written = session.output.size();
        }
        const std::size_t naive = naiveBytes(*dump, trueColour);
        // A ratio above 1 means trellamo wrote less: 2.00 is half the naive bytes.
        std::printf("%-10s %14zu %14zu %8.2f %18.2f\n", trueColour ? "24-bit" : "16 colour",
                    written, naive, static_cast<double>(naive) / static_cast<double>(written),
                    totalMs / runs);
    }
}
