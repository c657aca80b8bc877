#include "kit/field_listing.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"
#include "kit/records/text_formats.h"

namespace kit {

namespace {

constexpr std::size_t COLUMNS = 8;
using Row = std::array<std::string, COLUMNS>;

// The columns whose cells stand to the right: the numbers.
constexpr std::array<bool, COLUMNS> RIGHT_ALIGNED = {true,  true,  true,  true,
                                                     false, false, false, false};

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

const char* trueFalse(bool value) {
    return value ? "true" : "false";
}

}  // namespace

std::string fieldsTable(const std::vector<forms::Field>& fields) {
    std::vector<Row> rows = {
        {"n", "row", "col", "length", "numeric", "necessary", "label", "default"}};
    for (const forms::Field& f : fields) {
        rows.push_back({std::to_string(f.number), std::to_string(f.row), std::to_string(f.col),
                        std::to_string(f.length), yesNo(f.numeric), yesNo(f.necessary),
                        console::cp437ToUtf8(f.label), console::cp437ToUtf8(f.defaultValue)});
    }
    std::array<std::size_t, COLUMNS> widths{};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            widths[c] = std::max(widths[c], console::utf8Cells(row[c]));
        }
    }
    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < COLUMNS; ++c) {
            const std::string padding(widths[c] - console::utf8Cells(row[c]), ' ');
            if (c > 0) line += "  ";
            line += RIGHT_ALIGNED[c] ? padding + row[c] : row[c] + padding;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string fieldsJson(const std::vector<forms::Field>& fields) {
    if (fields.empty()) return "[]\n";
    std::string out = "[\n";
    for (const forms::Field& f : fields) {
        out += "  {\"n\":" + std::to_string(f.number) + ",\"row\":" + std::to_string(f.row) +
               ",\"col\":" + std::to_string(f.col) + ",\"length\":" + std::to_string(f.length) +
               ",\"numeric\":" + trueFalse(f.numeric) + ",\"necessary\":" + trueFalse(f.necessary) +
               ",\"label\":" + jsonString(console::cp437ToUtf8(f.label)) +
               ",\"default\":" + jsonString(console::cp437ToUtf8(f.defaultValue)) + "}";
        out += f.number == fields.back().number ? "\n" : ",\n";
    }
    out += "]\n";
    return out;
}

std::string fieldsCsv(const std::vector<forms::Field>& fields) {
    std::string out = "n,row,col,length,numeric,necessary,label,default\r\n";
    for (const forms::Field& f : fields) {
        out += std::to_string(f.number) + "," + std::to_string(f.row) + "," +
               std::to_string(f.col) + "," + std::to_string(f.length) + "," + trueFalse(f.numeric) +
               "," + trueFalse(f.necessary) + "," + csvField(console::cp437ToUtf8(f.label)) + "," +
               csvField(console::cp437ToUtf8(f.defaultValue)) + "\r\n";
    }
    return out;
}

}  // namespace kit
