#include "kit/record_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

forms::Form formWithLabels(const std::vector<std::string>& labels) {
    forms::Form form;
    for (const std::string& label : labels) {
        forms::Field field;
        field.label = label;
        form.fields.push_back(field);
    }
    return form;
}

struct CsvCase {
    const char* title;
    std::vector<std::string> labels;
    std::vector<std::string> texts;
    std::string line;
};

// Every record is one CSV record to a reader: a line with nothing on it would be none.
const CsvCase CSV_CASES[] = {
    {"one field, empty", {"Name"}, {""}, "\"\"\r\n"},
    {"one field, filled", {"Name"}, {"Ann"}, "Ann\r\n"},
    {"two fields, empty", {"Name", "City"}, {"", ""}, ",\r\n"},
    {"a comma quoted", {"Name", "City"}, {"Bob, Jr", ""}, "\"Bob, Jr\",\r\n"},
};

TEST(RecordOutputTest, WritesEachCsvRecordAsOneRecord) {
    for (const CsvCase& c : CSV_CASES) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(recordLine(formWithLabels(c.labels), c.texts, true), c.line);
    }
}

TEST(RecordOutputTest, KeepsTheCsvHeaderOnceForStandardOutput) {
    const forms::Form form = formWithLabels({"Name"});
    RecordOutput output;
    output.csv = true;
    EXPECT_EQ(putRecord(output, form, {"Ann  "}), "");
    EXPECT_EQ(putRecord(output, form, {""}), "");
    EXPECT_EQ(output.kept, "Name\r\nAnn\r\n\"\"\r\n");
    EXPECT_EQ(output.written, 2);
}

}  // namespace
}  // namespace kit
