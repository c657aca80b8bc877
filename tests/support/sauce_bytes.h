// Byte fixtures of the SAUCE record of art files, written without the readers' own code so
// that they are checked against an independent spelling of the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct SauceFields {
    std::uint8_t dataType = 1;          // 1 character, 5 binary text, 6 XBin
    std::uint8_t fileType = 1;          // 1 ANSI; for binary text the width / 2
    std::uint16_t width = 80;           // TInfo1
    std::uint16_t rows = 25;            // TInfo2
    std::uint8_t flags = 0;             // bit 0: iCE colours
    std::vector<std::string> comments;  // each padded or cut to 64 bytes
};

// An end-of-file byte 1Ah, the comment block when there are comments, and the 128-byte
// record, to be appended to the art.
std::string sauceBytes(const SauceFields& fields);

}  // namespace testsupport
