// Headless Chromium for the tests of web pages: the DOM after a page has loaded, and a
// screenshot of it. Only local files; a fresh profile for each run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/process_run.h"

namespace testsupport {

// The browser's executable, or nothing when it is not installed.
std::optional<std::string> chromiumPath();

// The serialised DOM of the page after its load (scripts in it have run).
RunResult dumpDom(const std::string& browser, const std::filesystem::path& page,
                  const std::filesystem::path& profile);

// Writes a picture of the page's top left (width x height pixels, one per CSS pixel).
RunResult screenshot(const std::string& browser, const std::filesystem::path& page,
                     const std::filesystem::path& picture, const std::filesystem::path& profile,
                     int width, int height);

}  // namespace testsupport
