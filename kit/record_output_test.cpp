/*
 * Checks the text that records turn into and where it ends up. The tests build small forms from
 * labels alone, pass records through recordLine, putRecord and putRecords, and compare the exact
 * bytes kept in memory or read back from a scratch file. The file tests open the file before the
 * first put and close it before looking at the result.
 */
#include "kit/record_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process_run.h"

namespace kit {
namespace {

using testsupport::readFileBytes;
using testsupport::ScratchDirectory;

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
    // With toFile unset and no file opened, the records gather in output.kept.
    RecordOutput output;
    output.csv = true;
    EXPECT_EQ(putRecord(output, form, {"Ann  "}), "");
    EXPECT_EQ(putRecord(output, form, {""}), "");
    EXPECT_EQ(output.kept, "Name\r\nAnn\r\n\"\"\r\n");
    EXPECT_EQ(output.written, 2);
}

forms::Form twoFields() {
    forms::Form form;
    form.fields.resize(2);
    form.fields[0].label = "Name";
    form.fields[1].label = "City";
    return form;
}

TEST(RecordOutputTest, WritesABatchWholeWithOneCsvHeader) {
    ScratchDirectory scratch;
    RecordOutput output;
    output.csv = true;
    output.toFile = true;
    output.path = (scratch.path / "out.csv").string();
    ASSERT_EQ(openRecordFile(output.path, output.file), 0);
    const forms::Form form = twoFields();

    EXPECT_EQ(putRecords(output, form, {{"Ann  ", "Paris"}, {"Bob", ""}}), "");
    // A single record after the batch must not bring a second header, as the file is no longer
    // empty.
    EXPECT_EQ(putRecord(output, form, {"Cy", "Rome"}), "");
    closeRecordFile(output.file);
    EXPECT_EQ(output.written, 3);
    EXPECT_EQ(readFileBytes(output.path), "Name,City\r\nAnn,Paris\r\nBob,\r\nCy,Rome\r\n");
}

TEST(RecordOutputTest, WritesNoneOfABatchWhoseWriteFails) {
    RecordOutput output;
    output.toFile = true;
    // On Linux /dev/full opens normally but refuses each write for lack of space, so the failure
    // comes from the write and not from the opening.
    output.path = "/dev/full";
    ASSERT_EQ(openRecordFile(output.path, output.file), 0);
    const std::string failure = putRecords(output, twoFields(), {{"Ann", "Paris"}, {"Bob", ""}});
    closeRecordFile(output.file);
    EXPECT_EQ(failure, "The record was not written: No space left on device.");
    // The count stays at 0: records that did not reach the output are not counted.
    EXPECT_EQ(output.written, 0);
}

}  // namespace
}  // namespace kit
