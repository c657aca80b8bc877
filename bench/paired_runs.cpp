// Two commands timed side by side: run alternately (A then B, then B then A, ...) so that a
// change in the machine's load falls on both alike, after one untimed run of each. Prints one
// line: the median wall time of A and of B in milliseconds, the median of the ratios A/B of
// the pairs with its lower and upper quartile, and the peak memory (maximum resident set)
// of A and of B in KiB.
// Usage: paired_runs PAIRS [--cpu] [--stdin FILE] [--remove FILE]... -- A [ARG...] -- B [ARG...]
// Each run reads FILE (default /dev/null) and writes to /dev/null; each --remove FILE is
// removed, untimed, before every run. With --cpu the times are CPU times (user and system)
// instead of wall times. A run that does not exit with 0 stops the measurement.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::vector<std::string> words;
};

struct Settings {
    int pairs = 0;
    bool cpu = false;  // CPU time (user + system) instead of wall time
    std::string input = "/dev/null";
    std::vector<std::string> removed;
    Command a;
    Command b;
};

struct RunCost {
    double milliseconds = 0;
    long peakKib = 0;
};

bool parseSettings(int argc, char** argv, Settings& settings) {
    if (argc < 2) return false;
    settings.pairs = std::atoi(argv[1]);
    int i = 2;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        const std::string option = argv[i];
        if (option == "--cpu") {
            settings.cpu = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        if (option == "--stdin") {
            settings.input = argv[++i];
        } else if (option == "--remove") {
            settings.removed.push_back(argv[++i]);
        } else {
            return false;
        }
    }
    Command* filling = nullptr;
    for (; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            filling = filling == nullptr ? &settings.a : &settings.b;
            continue;
        }
        filling->words.push_back(argv[i]);
    }
    return settings.pairs > 0 && !settings.a.words.empty() && !settings.b.words.empty();
}

// Runs the command once; false when it cannot be started or does not exit with 0.
bool runOnce(const Settings& settings, const Command& command, RunCost& cost) {
    for (const std::string& path : settings.removed) ::unlink(path.c_str());
    std::vector<char*> argv;
    for (const std::string& word : command.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, settings.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    const auto end = std::chrono::steady_clock::now();
    const auto milliseconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000;
    };
    cost.milliseconds = settings.cpu
                            ? milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)
                            : std::chrono::duration<double, std::milli>(end - start).count();
    cost.peakKib = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The value at fraction q of the sorted values, between neighbours where it falls between.
double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double share = at - static_cast<double>(below);
    return values[below] * (1 - share) + values[above] * share;
}

std::string shown(const Command& command) {
    std::string text;
    for (const std::string& word : command.words) text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parseSettings(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: paired_runs PAIRS [--cpu] [--stdin FILE] [--remove FILE]... "
                     "-- A [ARG...] -- B [ARG...]\n");
        return 2;
    }
    std::vector<double> aTimes;
    std::vector<double> bTimes;
    std::vector<double> ratios;
    long aPeak = 0;
    long bPeak = 0;
    for (int pair = -1; pair < settings.pairs; ++pair) {
        RunCost aCost;
        RunCost bCost;
        const bool aFirst = pair % 2 == 0;
        const Command& first = aFirst ? settings.a : settings.b;
        const Command& second = aFirst ? settings.b : settings.a;
        RunCost& firstCost = aFirst ? aCost : bCost;
        RunCost& secondCost = aFirst ? bCost : aCost;
        for (const Command* command : {&first, &second}) {
            if (!runOnce(settings, *command, command == &first ? firstCost : secondCost)) {
                std::fprintf(stderr, "paired_runs: '%s' failed\n", shown(*command).c_str());
                return 1;
            }
        }
        if (pair < 0) continue;  // the untimed first pair fills the caches
        aTimes.push_back(aCost.milliseconds);
        bTimes.push_back(bCost.milliseconds);
        ratios.push_back(aCost.milliseconds / bCost.milliseconds);
        aPeak = std::max(aPeak, aCost.peakKib);
        bPeak = std::max(bPeak, bCost.peakKib);
    }
    std::printf("%.3f %.3f %.2f %.2f %.2f %ld %ld\n", quantile(aTimes, 0.5), quantile(bTimes, 0.5),
                quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75), aPeak,
                bPeak);
    return 0;
}
