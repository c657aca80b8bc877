// A form's field table as whole programs use it: make --fields and define writing it beside
// FORM.DEF, kovrix's new .DEF keeping the entries whose fields kept their place, check
// naming every problem of it, and the JSON refusals that leave every file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/key_bytes.h"
#include "tests/support/process_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::directoryContents;
using testsupport::readFileBytes;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

// The programs run with a scratch directory as their working directory, so the example files are
// named by their full path instead of one relative to it.
const fs::path EXAMPLES = fs::path(SOURCE_DIR) / "examples";

RunResult run(const std::string& program, const fs::path& directory,
              std::vector<std::string> arguments, std::string input = {}) {
    // The program runs inside directory, which is why the tests can name a form as plain MEMBER
    // and find what it wrote under scratch.path.
    return testsupport::runProgram(
        {program, std::move(arguments), std::move(input), directory, std::chrono::seconds(20)});
}

// Given no table file among its arguments, define reads the table from input, and its messages
// then call it "standard input" instead of a file name.
RunResult scrkit(const fs::path& directory, std::vector<std::string> arguments,
                 std::string input = {}) {
    return run(SCRKIT_PATH, directory, std::move(arguments), std::move(input));
}

// The club form made from its drawing, its field table defined from the example's table.
void makeClubForm(const fs::path& directory) {
    // A failed ASSERT_ returns from this helper alone; the calling test goes on and fails at its
    // own checks. These macros also need the helper to return void.
    const RunResult made =
        scrkit(directory, {"make", "--fields", (EXAMPLES / "club.txt").string(), "MEMBER"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    const RunResult defined =
        scrkit(directory, {"define", "MEMBER", (EXAMPLES / "club_fields.json").string()});
    ASSERT_EQ(defined.exitStatus, 0) << defined.err;
    // define tells its remarks on standard error even when it succeeds, so the empty text matters
    // as much as the exit status.
    ASSERT_EQ(defined.err, "");
}

// The keys that mark a field in kovrix from anywhere: to row 1, column 1, then to the field's
// first cell, stretched over its length, no default, not necessary, numeric as said.
std::string kovrixField(int row, int col, int length, bool numeric) {
    using namespace testsupport;
    // Movement counts are one less than the 1-based place, since HOME already stands on row 1,
    // column 1, and the field's first cell is covered before stretching. A field at row 5, column
    // 18, length 30 takes 4 DOWN, 17 RIGHT, ALT_F and 29 RIGHT. row, col and length must therefore
    // be at least 1.
    return HOME + repeated(DOWN, row - 1) + repeated(RIGHT, col - 1) + ALT_F +
           repeated(RIGHT, length - 1) + ENTER + ENTER + "n" + (numeric ? "y" : "n");
}

TEST(FieldTableLife, MakeNamesFieldsDefineWritesBoth) {
    ScratchDirectory scratch;
    const RunResult made =
        scrkit(scratch.path, {"make", "--fields", (EXAMPLES / "club.txt").string(), "MEMBER"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    // An absent file becomes an empty string, so the searches below fail with a message instead of
    // an exception.
    const std::string named = readFileBytes(scratch.path / "MEMBER.fields.json").value_or("");
    // Names are made from the drawing's labels: "Amount paid" gives amount_paid. A label met a
    // second time gets a number, as in since_2, because names must differ within a form.
    for (const char* name :
         {"\"name\":\"name\"", "\"name\":\"since_2\"", "\"name\":\"amount_paid\""}) {
        EXPECT_NE(named.find(name), std::string::npos) << name << " in " << named;
    }
    const RunResult defined =
        scrkit(scratch.path, {"define", "MEMBER", (EXAMPLES / "club_fields.json").string()});
    ASSERT_EQ(defined.exitStatus, 0) << defined.err;
    const RunResult listed = scrkit(scratch.path, {"fields", "--json", "MEMBER"});
    // The stored file and the listing must agree byte for byte, so define writes the same form of
    // JSON that fields --json prints, not a copy of its input.
    EXPECT_EQ(readFileBytes(scratch.path / "MEMBER.fields.json"), listed.out);
    EXPECT_NE(listed.out.find("\"numeric\":true,\"necessary\":false,\"label\":\"Amount paid\""),
              std::string::npos)
        << "the type sets the numeric flag: " << listed.out;
    EXPECT_EQ(scrkit(scratch.path, {"check", "MEMBER"}).out, "MEMBER: 10 fields, no problems\n");

    // A table of today's keys alone leaves the field table as it is.
    const RunResult plain =
        scrkit(scratch.path, {"define", "MEMBER"}, "row,col,length\n5,18,30\n9,18,8\n");
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    // The two-row table replaced the fields of MEMBER.DEF, yet the field table still holds its
    // entries for the earlier ten. Those without a field are skipped when read, not erased.
    EXPECT_EQ(readFileBytes(scratch.path / "MEMBER.fields.json"), listed.out);
    const RunResult checked = scrkit(scratch.path, {"check", "MEMBER"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.out;
    // An entry without a field is a remark, not a problem: it is told, the exit status stays 0,
    // and the closing line counts the 2 fields of the .DEF.
    EXPECT_NE(checked.out.find("MEMBER.fields.json: record 2: matches no field of MEMBER.DEF "
                               "(row 6, column 18, length 10); it is left out\n"),
              std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("MEMBER: 2 fields, no problems\n"), std::string::npos);
}

TEST(FieldTableLife, KovrixDefinitionsKeepMatchingEntries) {
    ScratchDirectory scratch;
    makeClubForm(scratch.path);
    // kovrix marks the name again, the amount without the numeric flag, and a new field.
    const RunResult designed = run(KOVRIX_PATH, scratch.path, {"MEMBER"},
                                   kovrixField(5, 18, 30, false) + kovrixField(9, 18, 8, false) +
                                       kovrixField(15, 18, 5, false) + testsupport::ESC);
    // The ESC after the third field ends kovrix. Rows 5 and 9 match entries by row, column and
    // length; row 15 has none, and the form still counts it as a field.
    ASSERT_EQ(designed.exitStatus, 0) << designed.err;
    const RunResult checked = scrkit(scratch.path, {"check", "MEMBER"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.out;
    // The amount was marked with "n" for numeric while its entry says decimal. The disagreement is
    // told without failing the check, and the entry's type wins.
    EXPECT_NE(checked.out.find("MEMBER.fields.json: record 7: type decimal, but MEMBER.DEF has "
                               "the field as not numeric; the type governs the keys\n"),
              std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("MEMBER.fields.json: record 8: matches no field of MEMBER.DEF "
                               "(row 11, column 18, length 40); it is left out\n"),
              std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("MEMBER: 3 fields, no problems\n"), std::string::npos);
    const std::string listed = scrkit(scratch.path, {"fields", "--json", "MEMBER"}).out;
    EXPECT_NE(listed.find("\"name\":\"amount_paid\",\"type\":\"decimal\""), std::string::npos)
        << listed;
    // The help text directly after the name shows that the entry's other keys outlived the new
    // .DEF too.
    EXPECT_NE(listed.find("\"name\":\"name\",\"help\":"), std::string::npos) << listed;
}

TEST(FieldTableLife, CheckNamesEveryProblem) {
    ScratchDirectory scratch;
    makeClubForm(scratch.path);
    // The table is written under a name in other letter case to show that it is still found, and
    // that messages repeat the name as it is on disk. Records 1 to 8 sit on fields of the club
    // form; record 9 lacks the keys that would place it.
    writeFileBytes(scratch.path / "member.FIELDS.json",
                   "[{\"row\":5,\"col\":18,\"length\":30,\"name\":\"2nd\",\"colour\":1},\n"
                   " {\"row\":6,\"col\":18,\"length\":10,\"type\":\"date\",\"format\":\"DD/MM\"},\n"
                   " {\"row\":7,\"col\":18,\"length\":2,\"type\":\"money\",\"places\":2},\n"
                   " {\"row\":8,\"col\":18,\"length\":1,\"type\":\"choice\",\"case\":\"title\"},\n"
                   " {\"row\":9,\"col\":18,\"length\":8,\"type\":\"decimal\",\"min\":\"1.234\","
                   "\"pattern\":\"[\"},\n"
                   " {\"row\":11,\"col\":18,\"length\":40,\"name\":\"id\",\"join\":\"later\"},\n"
                   " {\"row\":12,\"col\":18,\"length\":20,\"name\":\"Born\"},\n"
                   " {\"row\":13,\"col\":18,\"length\":8,\"name\":\"born\"},\n"
                   " {\"col\":1}]\n");
    // With the first table gone, one file is left that can serve as MEMBER's field table, so the
    // messages below can only come from it.
    fs::remove(scratch.path / "MEMBER.fields.json");
    const RunResult checked = scrkit(scratch.path, {"check", "MEMBER"});
    EXPECT_EQ(checked.exitStatus, 1);
    const std::string t = "member.FIELDS.json: ";
    // Missing keys come first, whatever their record; the rest follow in record order. Record 3's
    // unknown type is treated as text, hence the second message about places. Record 7 is accepted
    // and record 8 refused, since "Born" and "born" differ only in case. The regular expression
    // library's own words vary, so they are cut out of the actual output: 12 is the length of
    // "expression: ", and the cut ends at the line break.
    EXPECT_EQ(checked.out,
              t + "record 9: missing key \"row\"\n" + t + "record 9: missing key \"length\"\n" + t +
                  "record 1: unknown key \"colour\"\n" + t +
                  "record 1: name \"2nd\" is not a name: letters, digits and _, not starting "
                  "with a digit\n" +
                  t +
                  "record 2: format \"DD/MM\" is not a date format: DD, MM and YYYY once "
                  "each, such as DD.MM.YYYY\n" +
                  t +
                  "record 3: type \"money\" is not one of text, integer, decimal, date, "
                  "choice, email, tel\n" +
                  t + "record 3: places is for decimal fields, not text\n" + t +
                  "record 4: a choice field needs choices\n" + t +
                  "record 4: case \"title\" is not upper or lower\n" + t +
                  "record 5: min \"1.234\" is not a number with at most 2 decimals\n" + t +
                  "record 5: pattern \"[\" is not a regular expression: " +
                  checked.out.substr(checked.out.find("expression: ") + 12,
                                     checked.out.find('\n', checked.out.find("expression: ")) -
                                         checked.out.find("expression: ") - 12) +
                  "\n" + t + "record 6: name \"id\" is the store's own column\n" + t +
                  "record 6: join \"later\" names no earlier field\n" + t +
                  "record 8: name \"born\" is taken by record 7\n");
    // fill refuses the form with the same lines.
    const RunResult filled = scrkit(scratch.path, {"fill", "MEMBER"}, testsupport::ESC);
    // check prints its findings on standard output; fill puts them on standard error with the
    // program's name in front, and does not open the form.
    EXPECT_EQ(filled.exitStatus, 1);
    EXPECT_NE(filled.err.find("scrkit: member.FIELDS.json: record 6: join \"later\" names no "
                              "earlier field\n"),
              std::string::npos)
        << filled.err;
}

TEST(FieldTableLife, DeepOrRepeatedJsonWritesNothing) {
    ScratchDirectory scratch;
    makeClubForm(scratch.path);
    // The whole directory is compared later, so a changed .DEF, a changed field table and a stray
    // temporary file would each be noticed.
    const auto before = directoryContents(scratch.path);
    const std::string deep =
        "[{\"row\":5,\"col\":18,\"length\":30,\"name\":\"name\",\n \"default\":" +
        std::string(70000, '[') + std::string(70000, ']') + "}]\n";
    const RunResult refused = scrkit(scratch.path, {"define", "MEMBER"}, deep);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err,
              "scrkit: standard input: line 2, column 42: nested deeper than 32 levels\n");
    const RunResult twice = scrkit(scratch.path, {"define", "MEMBER"},
                                   "[{\"row\":5,\"col\":18,\"length\":30,\"name\":\"a\","
                                   "\"name\":\"b\"}]");
    // A repeated key is refused outright; neither "a" nor "b" is chosen.
    EXPECT_EQ(twice.exitStatus, 1);
    EXPECT_EQ(twice.err, "scrkit: standard input: record 1: key \"name\" twice\n");
    // This has to come before the next write, which changes the directory itself.
    EXPECT_EQ(directoryContents(scratch.path), before);
    writeFileBytes(scratch.path / "MEMBER.fields.json", deep);
    const RunResult checked = scrkit(scratch.path, {"check", "MEMBER"});
    EXPECT_EQ(checked.exitStatus, 1);
    // Read from the file, the same text is refused at the same place, now under the file's name.
    EXPECT_EQ(checked.out, "MEMBER.fields.json: line 2, column 42: nested deeper than 32 levels\n");
}

}  // namespace
