// Makes a screen dump (25 rows of 80 character and attribute pairs, no header) from its
// readable source: the screen's text in UTF-8, a colour key for each cell, and the keys.
// Usage: make_example_dump SOURCE.txt OUTPUT.DMP

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/utf8.h"

namespace {

constexpr int ROWS = 25;
constexpr int COLS = 80;

// Decodes one UTF-8 line into code page 437 bytes; false on a character it does not have.
bool toCp437(const std::string& line, std::string& out) {
    out.clear();
    for (std::string_view rest = line; !rest.empty();) {
        const console::Utf8Decoded character = console::decodeUtf8(rest);
        // Any other status fails the whole line; out then keeps the bytes converted so far.
        if (character.status != console::Utf8Status::Character) return false;
        rest.remove_prefix(character.length);
        const int byte = console::cp437FromUnicode(character.codePoint);
        if (byte < 0) return false;
        // One byte per character keeps text columns in step with the colour keys: "é" takes two
        // bytes in UTF-8 but becomes the single byte 82h.
        out += static_cast<char>(byte);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_example_dump SOURCE.txt OUTPUT.DMP\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << "make_example_dump: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<char, std::uint8_t> keys;
    std::vector<std::string> text;
    std::vector<std::string> colours;
    std::string section;
    std::string line;
    while (std::getline(source, line)) {
        // A header must be the whole line but counts in any section, so a text row cannot be just
        // "TEXT". Lines before the first header are ignored.
        if (line == "KEYS" || line == "TEXT" || line == "COLOURS") {
            section = line;
        } else if (section == "KEYS" && line.size() >= 4) {
            // The first character is the key, the second is skipped and the next two are
            // hexadecimal: "a 1F" maps 'a' to 31. A repeated key takes its last value.
            keys[line[0]] = static_cast<std::uint8_t>(std::stoi(line.substr(2, 2), nullptr, 16));
        } else if (section == "TEXT") {
            std::string bytes;
            if (!toCp437(line, bytes)) {
                std::cerr << "make_example_dump: text row " << text.size() + 1
                          << " has a character that code page 437 lacks\n";
                return 1;
            }
            // An empty line is kept as a blank row and counts towards the 25; rows beyond those
            // are converted but not drawn.
            text.push_back(bytes);
        } else if (section == "COLOURS") {
            colours.push_back(line);
        }
    }
    std::string dump;
    for (int row = 0; row < ROWS; ++row) {
        for (int col = 0; col < COLS; ++col) {
            // Missing rows, and cells past a row's end, become blanks with the key '.'.
            const std::string& rowText = row < static_cast<int>(text.size()) ? text[row] : "";
            const std::string& rowKeys = row < static_cast<int>(colours.size()) ? colours[row] : "";
            const char character = col < static_cast<int>(rowText.size()) ? rowText[col] : ' ';
            char key = col < static_cast<int>(rowKeys.size()) ? rowKeys[col] : '.';
            // A blank stands for '.', so KEYS must define '.' unless every cell names another key.
            if (key == ' ') key = '.';
            const auto found = keys.find(key);
            if (found == keys.end()) {
                std::cerr << "make_example_dump: unknown colour key '" << key << "' in row "
                          << row + 1 << "\n";
                return 1;
            }
            dump += character;
            dump += static_cast<char>(found->second);
        }
    }
    // Opened only once every cell has its colour, so an unknown key leaves an existing output as
    // it was. Binary mode keeps an attribute such as 0Ah from becoming two bytes on Windows.
    std::ofstream output(argv[2], std::ios::binary);
    output.write(dump.data(), static_cast<std::streamsize>(dump.size()));
    return output ? 0 : 1;
}
