/*
 * Runs Chromium on a local page and hands back the result of the process. Both kinds of run start
 * from the same flags, add their own output flag, put the page's URL last and go through one
 * launcher. The caller finds the browser first and passes in its path and a profile directory.
 */
#include "tests/support/headless_browser.h"

#include <unistd.h>

#include <vector>

namespace testsupport {

namespace {

std::vector<std::string> commonFlags(const std::filesystem::path& profile) {
    // The scale factor of 1 and the hidden scrollbars keep a screenshot's size and content
    // independent of the display; the profile directory keeps the run apart from a user's own
    // browser data.
    std::vector<std::string> flags = {"--headless",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--force-device-scale-factor=1",
                                      "--hide-scrollbars",
                                      "--user-data-dir=" + profile.string()};
    // Chromium's sandbox refuses to start for the superuser.
    if (::geteuid() == 0) flags.emplace_back("--no-sandbox");
    return flags;
}

RunResult runBrowser(const std::string& browser, std::vector<std::string> arguments) {
    // Both kinds of run share these settings, including the 60 seconds.
    return runProgram({browser, std::move(arguments), {}, {}, std::chrono::seconds(60)});
}

std::string fileUrl(const std::filesystem::path& page) {
    return "file://" + std::filesystem::absolute(page).string();
}

}  // namespace

std::optional<std::string> chromiumPath() {
    // The first executable candidate wins; PATH is not searched.
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (::access(candidate, X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

RunResult dumpDom(const std::string& browser, const std::filesystem::path& page,
                  const std::filesystem::path& profile) {
    std::vector<std::string> arguments = commonFlags(profile);
    // Chromium prints the DOM to its standard output, so the caller finds it in the run's result
    // rather than in a file.
    arguments.emplace_back("--dump-dom");
    arguments.push_back(fileUrl(page));
    return runBrowser(browser, std::move(arguments));
}

RunResult screenshot(const std::string& browser, const std::filesystem::path& page,
                     const std::filesystem::path& picture, const std::filesystem::path& profile,
                     int width, int height) {
    std::vector<std::string> arguments = commonFlags(profile);
    arguments.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    // Made absolute here, so the picture's place depends on the test's working directory and not
    // on the browser's.
    arguments.push_back("--screenshot=" + std::filesystem::absolute(picture).string());
    arguments.push_back(fileUrl(page));
    return runBrowser(browser, std::move(arguments));
}

}  // namespace testsupport
