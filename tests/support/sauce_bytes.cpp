/*
 * Spells out a SAUCE block byte by byte: fixed-width text fields are padded or cut, numbers are
 * written low byte first, and the caller's fields are set among constant ones.
 */
#include "tests/support/sauce_bytes.h"

namespace testsupport {

namespace {

void appendPadded(std::string& out, const std::string& text, std::size_t size, char pad) {
    std::string field = text.substr(0, size);
    field.resize(size, pad);
    out += field;
}

// Width 80 in two bytes becomes 50h 00h.
void appendWord(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string sauceBytes(const SauceFields& fields) {
    std::string out = "\x1a";
    if (!fields.comments.empty()) {
        out += "COMNT";
        for (const std::string& line : fields.comments) appendPadded(out, line, 64, ' ');
    }
    // From here the field sizes must add up to 128: 7 + 35 + 20 + 20 + 8 + 4 + 1 + 1 + 2 + 2 + 4 +
    // 1 + 1 + 22.
    out += "SAUCE00";
    appendPadded(out, "Test art", 35, ' ');
    appendPadded(out, "A. Tester", 20, ' ');
    appendPadded(out, "", 20, ' ');
    out += "20240101";
    appendWord(out, 0, 4);  // file size: not read
    out += static_cast<char>(fields.dataType);
    out += static_cast<char>(fields.fileType);
    appendWord(out, fields.width, 2);
    appendWord(out, fields.rows, 2);
    appendWord(out, 0, 4);  // TInfo3, TInfo4
    // The count is a single byte, so it holds at most 255 comment lines.
    out += static_cast<char>(fields.comments.size());
    out += static_cast<char>(fields.flags);
    appendPadded(out, "IBM VGA", 22, '\0');
    return out;
}

}  // namespace testsupport
