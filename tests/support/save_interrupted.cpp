/*
 * Builds a shell script that starts the program under strace in the background, polls for its
 * temporary file, signals it and prints its status.
 */
#include "tests/support/save_interrupted.h"

#include <chrono>

namespace testsupport {

RunResult endWhileSaving(const std::string& program, const std::string& commandLine,
                         const std::filesystem::path& directory, std::string_view temporaryStem) {
    // The stem goes into a grep pattern unescaped, so characters special to grep keep their
    // meaning there.
    const std::string seen = "ls -a | grep -q '^\\." + std::string(temporaryStem) + "'";
    // The leak check of a sanitizer build cannot run traced.
    const std::string script =
        "/usr/bin/strace -f -qq -o /dev/null -E ASAN_OPTIONS=detect_leaks=0 -e trace=fsync"
        " -e inject=fsync:delay_enter=3000000 " +
        program + " " + commandLine +
        " &\n"
        "tracer=$!\n"
        "for i in $(seq 100); do\n"
        "  child=$(pgrep -P $tracer); [ -n \"$child\" ] && " +
        seen +
        " && break\n"
        "  sleep 0.05\n"
        "done\n" +
        seen +
        " || echo 'no temporary file seen'\n"
        "kill -TERM $child\n"
        "wait $tracer\n"
        "echo status $?\n";
    return runProgram({"/bin/bash", {"-c", script}, {}, directory, std::chrono::seconds(20)});
}

}  // namespace testsupport
