/*
 * Checks which file contents may take more records of a form, and the exact wording of each
 * refusal. The CSV and JSON Lines tables pass their bytes straight to recordKindMismatch, without
 * a file on disk. The last test writes real files longer than the read-back limit and goes through
 * checkRecordFileKind. The tests share one form of three labels.
 */
#include "kit/records/record_file_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_run.h"

namespace kit {
namespace {

using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

// "Number", "Name" and "Caf\x82" (CP437 for "Café").
forms::Form threeFields() {
    forms::Form form;
    // The labels are in code page 437 and the tables below in UTF-8, so a match on the third one
    // also needs \x82 converted to \xC3\xA9.
    for (const char* label : {"Number", "Name", "Caf\x82"}) {
        forms::Field field;
        field.label = label;
        form.fields.push_back(field);
    }
    return form;
}

// The case tables copy this string while they are initialised, which happens in order of
// definition, so it has to stand above them.
const std::string CUT_SHORT = "its last line has no line end (it was cut short)";

// Repeats the wording of keysMismatch, so a change to the message there has to be made here and in
// lastRecord too.
std::string header(const std::string& difference) {
    return "its header is not this form's (first difference: \"" + difference + "\")";
}

std::string lastRecord(const std::string& difference) {
    return "its last record is not this form's (first difference: \"" + difference + "\")";
}

struct KindCase {
    const char* title;
    std::string bytes;  // all of the file
    std::string why;    // "" when the form's records may be appended
};

// The line end is checked before the header: "Number,Name,Caf" is reported as cut short, not as a
// wrong third label. An open quote spoils the whole header, so the first label is named although
// the quote opens at the third.
const KindCase CSV_CASES[] = {
    {"empty", "", ""},
    {"the header alone", "Number,Name,Caf\xC3\xA9\r\n", ""},
    {"the header and a record", "Number,Name,Caf\xC3\xA9\r\n42,Ann,Paris\r\n", ""},
    {"line feeds only", "Number,Name,Caf\xC3\xA9\n42,Ann,Paris\n", ""},
    {"quoted labels", "\"Number\",\"Na\"\"me\",Caf\xC3\xA9\r\n", header("Name")},
    {"quoted the same", "\"Number\",\"Name\",\"Caf\xC3\xA9\"\r\n", ""},
    {"the last quote left open", "\"Number\",\"Name\",\"Caf\xC3\xA9\r\n", header("Number")},
    {"a label changed", "Number,ZIP,Caf\xC3\xA9\r\n", header("Name")},
    {"a label missing", "Number,Name\r\n", header("Caf\xC3\xA9")},
    {"a label more", "Number,Name,Caf\xC3\xA9,ZIP\r\n", header("ZIP")},
    {"labels in another order", "Name,Number,Caf\xC3\xA9\r\n", header("Number")},
    {"no header but a record", "42,Ann,Paris\r\n", header("Number")},
    {"JSON Lines", "{\"Number\":\"42\",\"Name\":\"Ann\",\"Caf\xC3\xA9\":\"\"}\n", header("Number")},
    {"cut short", "Number,Name,Caf\xC3\xA9\r\n42,An", CUT_SHORT},
    {"the header cut short", "Number,Name,Caf", CUT_SHORT},
};

const std::string OURS = "{\"Number\":\"42\",\"Name\":\"Ann\",\"Caf\xC3\xA9\":\"x\"}\n";

// Only the last line counts, and in it only the keys of the outer object, by position. With a key
// twice the third key found is Number where the third label is due, so that label is named. The
// two broken records give the same answer by different ways: a bad escape in Name's value stops
// the parser before the third key, while a surplus brace comes after all three, and then the last
// label is named.
const KindCase JSON_CASES[] = {
    {"empty", "", ""},
    {"one record", OURS, ""},
    {"older lines of any kind, the last ours", "a,b\r\n{\"x\":1}\n" + OURS, ""},
    {"other values", "{\"Number\":42,\"Name\":{\"Number\":[]},\"Caf\xC3\xA9\":null}\n", ""},
    {"blanks around", " { \"Number\" : \"\", \"Name\":\"\",\"Caf\\u00e9\":\"\" } \r\n", ""},
    {"a key changed", "{\"Number\":\"42\",\"ZIP\":\"Ann\",\"Caf\xC3\xA9\":\"x\"}\n",
     lastRecord("Name")},
    {"a key missing", "{\"Number\":\"42\",\"Name\":\"Ann\"}\n", lastRecord("Caf\xC3\xA9")},
    {"a key more", "{\"Number\":\"\",\"Name\":\"\",\"Caf\xC3\xA9\":\"\",\"ZIP\":\"\"}\n",
     lastRecord("ZIP")},
    {"a key twice", "{\"Number\":\"\",\"Name\":\"\",\"Number\":\"\",\"Caf\xC3\xA9\":\"\"}\n",
     lastRecord("Caf\xC3\xA9")},
    {"keys in another order", "{\"Name\":\"\",\"Number\":\"\",\"Caf\xC3\xA9\":\"\"}\n",
     lastRecord("Number")},
    {"the last record of another form", OURS + "{\"Customer\":\"1\"}\n", lastRecord("Number")},
    {"an array", "[\"Number\",\"Name\",\"Caf\xC3\xA9\"]\n", lastRecord("Number")},
    {"a CSV header", "Number,Name,Caf\xC3\xA9\r\n", lastRecord("Number")},
    {"a blank last line", OURS + "\n", lastRecord("Number")},
    {"broken after the keys", "{\"Number\":\"\",\"Name\":\"\",\"Caf\xC3\xA9\":\"\"}}\n",
     lastRecord("Caf\xC3\xA9")},
    {"broken in a value", "{\"Number\":\"\",\"Name\":\"\\q\",\"Caf\xC3\xA9\":\"\"}\n",
     lastRecord("Caf\xC3\xA9")},
    {"cut short", OURS + "{\"Number\":\"4", CUT_SHORT},
};

TEST(RecordFileKindTest, TakesACsvFileOnlyUnderThisFormsHeader) {
    for (const KindCase& c : CSV_CASES) {
        SCOPED_TRACE(c.title);
        // Head and tail are both the full bytes, as for a file within the limit; no mismatch
        // becomes "", which is what why holds for an accepted file.
        EXPECT_EQ(recordKindMismatch(threeFields(), LineFormat::Csv, {c.bytes, c.bytes, true})
                      .value_or(""),
                  c.why);
    }
}

TEST(RecordFileKindTest, TakesJsonLinesAfterThisFormsRecord) {
    for (const KindCase& c : JSON_CASES) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(recordKindMismatch(threeFields(), LineFormat::JsonLines, {c.bytes, c.bytes, true})
                      .value_or(""),
                  c.why);
    }
}

// Only the ends of a long file are read back; a last line longer than what was read is no
// record of the form, whatever its end looks like.
TEST(RecordFileKindTest, ReadsBackTheEndsOfALongFile) {
    ScratchDirectory scratch;
    const std::string path = (scratch.path / "long.jsonl").string();
    // 200 KiB is well over the 64 KiB read back, so the head and the tail do not meet.
    std::string many;
    while (many.size() < 200 * 1024) many += "{\"Customer\":\"1\"}\n";
    // The third case would parse as this form's record if read whole, since blanks may precede an
    // object. Its tail holds no earlier line end, so it is refused without parsing and the first
    // label is named.
    const struct {
        const char* title;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"the last record ours", many + OURS, ""},
        {"the last record another's", OURS + many, lastRecord("Number")},
        {"a last line longer than read", std::string(100 * 1024, ' ') + OURS, lastRecord("Number")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        writeFileBytes(path, c.bytes);
        RecordFile file;
        // Opened only after the bytes are written: a file that was empty when opened is accepted
        // without being read.
        ASSERT_EQ(openRecordFile(path, file), 0);
        EXPECT_EQ(
            checkRecordFileKind(file, path, threeFields(), LineFormat::JsonLines).value_or(""),
            c.why);
        // The check leaves the file open even on a mismatch, so each case closes its own.
        closeRecordFile(file);
    }
}

}  // namespace
}  // namespace kit
