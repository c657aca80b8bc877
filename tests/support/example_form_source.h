// The example form as its readable source examples/form.txt gives it, for tests that need
// its screen without the build's dump: decoded here on its own, as an oracle, not by the
// readers under test.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

struct ExampleFormSource {
    std::string text;    // the 25 rows of its TEXT part, UTF-8, each ended by "\n"
    std::string screen;  // its 4000 bytes: the rows' CP437 bytes in the colours of its keys
};

// The example form of the source file at path; empty when it cannot be read.
std::optional<ExampleFormSource> readExampleFormSource(const std::string& path);

}  // namespace testsupport
