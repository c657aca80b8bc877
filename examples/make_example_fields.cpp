// Makes the example form's field definitions file from its readable source: one field a
// line, as examples/form_fields.txt describes.
// Usage: make_example_fields SOURCE.txt OUTPUT.DEF

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "forms/field_record.h"

namespace {

// Only a lower-case "y" sets the flag; any other word counts as no.
std::int16_t flagOf(const std::string& answer) {
    return answer == "y" ? -1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_example_fields SOURCE.txt OUTPUT.DEF\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << "make_example_fields: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string content;
    std::string line;
    while (std::getline(source, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int row = 0, column = 0, length = 0;
        std::string numeric, necessary;
        // The first five items are required. Nothing has been written yet, so a bad line leaves
        // the output file as it was.
        if (!(fields >> row >> column >> length >> numeric >> necessary)) {
            std::cerr << "make_example_fields: bad line: " << line << "\n";
            return 1;
        }
        std::string value;
        // One space separates the flags from the default value, and the rest of the line is kept
        // with its own blanks: after two spaces, "12" is stored as " 12". A line that ends at the
        // flags has an empty value.
        if (fields.get() == ' ') std::getline(fields, value);
        forms::FieldRecord record;
        record.row = static_cast<std::int16_t>(row);
        record.column = static_cast<std::int16_t>(column);
        record.length = static_cast<std::int16_t>(length);
        record.numericFlag = flagOf(numeric);
        record.necessaryFlag = flagOf(necessary);
        // Blanks first, then the copy: a short value is padded and a long one is cut to the
        // array's size.
        record.defaultValue.fill(' ');
        std::copy_n(value.begin(), std::min(value.size(), record.defaultValue.size()),
                    record.defaultValue.begin());
        const auto bytes = forms::encodeRecord(record);
        content.append(bytes.begin(), bytes.end());
    }
    std::ofstream output(argv[2], std::ios::binary);
    output << content;
    // Flushing here brings out write errors that would otherwise stay hidden in the buffer until
    // the stream closes.
    if (!output.flush()) {
        std::cerr << "make_example_fields: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
