#include "kit/record_output.h"

#include <cstring>

#include "console/cp437.h"
#include "console/terminal_mode.h"
#include "kit/record_check.h"
#include "kit/text_formats.h"

namespace kit {

namespace {

// RFC 4180 ends every CSV line with CR LF.
constexpr std::string_view CSV_LINE_END = "\r\n";

std::string csvLine(const std::vector<std::string>& cp437Fields) {
    // A line with nothing on it is no record to a CSV reader: one empty value is quoted.
    if (cp437Fields.size() == 1 && cp437Fields[0].empty()) {
        return "\"\"" + std::string(CSV_LINE_END);
    }
    std::string line;
    for (std::size_t i = 0; i < cp437Fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csvField(console::cp437ToUtf8(cp437Fields[i]));
    }
    return line + std::string(CSV_LINE_END);
}

}  // namespace

std::string recordLine(const forms::Form& form, const std::vector<std::string>& texts, bool csv) {
    if (csv) return csvLine(texts);
    std::string line = "{";
    for (std::size_t i = 0; i < form.fields.size() && i < texts.size(); ++i) {
        if (i > 0) line += ',';
        line += jsonString(console::cp437ToUtf8(form.fields[i].label));
        line += ':';
        line += jsonString(console::cp437ToUtf8(texts[i]));
    }
    return line + "}\n";
}

std::string csvHeaderLine(const forms::Form& form) {
    std::vector<std::string> labels;
    for (const forms::Field& field : form.fields) labels.push_back(field.label);
    return csvLine(labels);
}

std::string putRecord(RecordOutput& output, const forms::Form& form,
                      const std::vector<std::string>& texts) {
    return putRecords(output, form, {texts});
}

std::string putRecords(RecordOutput& output, const forms::Form& form,
                       const std::vector<std::vector<std::string>>& records) {
    const std::string header = output.csv ? csvHeaderLine(form) : std::string();
    std::string lines;
    for (const std::vector<std::string>& texts : records) {
        std::vector<std::string> values;
        values.reserve(texts.size());
        for (const std::string& text : texts) values.push_back(withoutTrailingBlanks(text));
        lines += recordLine(form, values, output.csv);
    }
    if (output.file.fd >= 0) {
        // The file tells, under its lock, whether the header is due.
        if (const int error = appendRecord(output.file, lines, header); error != 0) {
            return std::string("The record was not written: ") + std::strerror(error) + ".";
        }
    } else {
        // A signal that ends the program writes the kept records once the terminal is back.
        console::holdEndingSignals(true);
        output.kept += (output.written == 0 ? header : std::string()) + lines;
        console::setEndingOutput(output.kept);
        console::holdEndingSignals(false);
    }
    output.written += static_cast<int>(records.size());
    return {};
}

}  // namespace kit
