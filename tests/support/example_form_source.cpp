/*
 * Reads a form source made of named parts and builds from it the bytes of an 80 by 25 screen, a
 * character and an attribute for each cell. The lines are first sorted by part into a key table,
 * text rows and colour rows; a second pass then joins the rows cell by cell.
 */
#include "tests/support/example_form_source.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/utf8.h"

namespace testsupport {

namespace {

constexpr int ROWS = 25;
constexpr int COLS = 80;

// The code points of a UTF-8 line; bytes that are not UTF-8 give U+FFFD, which no cell has.
std::vector<char32_t> codePoints(std::string_view line) {
    std::vector<char32_t> points;
    while (!line.empty()) {
        const console::Utf8Decoded character = console::decodeUtf8(line);
        points.push_back(character.status == console::Utf8Status::Character ? character.codePoint
                                                                            : 0xFFFD);
        line.remove_prefix(character.length);
    }
    return points;
}

}  // namespace

std::optional<ExampleFormSource> readExampleFormSource(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::map<char, std::uint8_t> keys;
    std::vector<std::string> text;
    std::vector<std::string> colours;
    std::string part;
    std::string line;
    while (std::getline(file, line)) {
        if (line == "KEYS" || line == "TEXT" || line == "COLOURS") {
            part = line;
        } else if (part == "KEYS" && line.size() >= 4) {
            // The key is the first character and its attribute the two hex digits from the third:
            // "a 1F" gives 1Fh for 'a'.
            keys[line[0]] = static_cast<std::uint8_t>(std::stoi(line.substr(2, 2), nullptr, 16));
        } else if (part == "TEXT") {
            text.push_back(line);
        } else if (part == "COLOURS") {
            colours.push_back(line);
        }
    }
    // Blank lines in the text part count as rows, so exactly 25 are needed; missing colour rows
    // are allowed.
    if (text.size() != ROWS || colours.size() > ROWS) return std::nullopt;
    ExampleFormSource source;
    for (int row = 0; row < ROWS; ++row) {
        source.text += text[row] + "\n";
        // Columns are counted in code points, so a character of several UTF-8 bytes still fills
        // one cell.
        const std::vector<char32_t> points = codePoints(text[row]);
        const std::string& rowKeys = row < static_cast<int>(colours.size()) ? colours[row] : "";
        for (int col = 0; col < COLS; ++col) {
            const char32_t point = col < static_cast<int>(points.size()) ? points[col] : U' ';
            // A blank or missing colour stands for the key '.', which the source must therefore
            // define: at() throws for an unknown key.
            const char key =
                col < static_cast<int>(rowKeys.size()) && rowKeys[col] != ' ' ? rowKeys[col] : '.';
            source.screen += static_cast<char>(console::cp437FromUnicode(point));
            source.screen += static_cast<char>(keys.at(key));
        }
    }
    return source;
}

}  // namespace testsupport
