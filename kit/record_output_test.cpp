#include "kit/record_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process_run.h"

namespace kit {
namespace {

using testsupport::readFileBytes;
using testsupport::ScratchDirectory;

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
    EXPECT_EQ(putRecord(output, form, {"Cy", "Rome"}), "");
    closeRecordFile(output.file);
    EXPECT_EQ(output.written, 3);
    EXPECT_EQ(readFileBytes(output.path), "Name,City\r\nAnn,Paris\r\nBob,\r\nCy,Rome\r\n");
}

TEST(RecordOutputTest, WritesNoneOfABatchWhoseWriteFails) {
    RecordOutput output;
    output.toFile = true;
    output.path = "/dev/full";
    ASSERT_EQ(openRecordFile(output.path, output.file), 0);
    const std::string failure = putRecords(output, twoFields(), {{"Ann", "Paris"}, {"Bob", ""}});
    closeRecordFile(output.file);
    EXPECT_EQ(failure, "The record was not written: No space left on device.");
    EXPECT_EQ(output.written, 0);
}

}  // namespace
}  // namespace kit
