// scrkit run as a process on the example form and on small fixtures: the exact output of
// each subcommand, its errors with their messages and exit statuses, and form names.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/definition_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/sgr_cells.h"
#include "tests/support/terminal_session.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using testsupport::definitionBytes;
using testsupport::DefinitionSpec;
using testsupport::PrintTo;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

// Builds form files byte by byte in a scratch directory, or takes the example form as it stands,
// starts the program on them and compares its exit status and its two output streams with the
// expected text. A test goes through scrkit() or onExample(), while those that need keystrokes, a
// terminal or a redirected output fill in a request themselves. One small form with awkward text
// serves the listing, showing, naming and error tests alike. The tests share nothing but
// constants, so their order does not matter. The parameterised suites run one body over a table,
// so a new case there is a new row.
RunResult scrkit(const std::vector<std::string>& arguments, const fs::path& directory,
                 const std::vector<std::string>& environment = {}) {
    testsupport::RunRequest request;
    request.directory = directory;
    if (environment.empty()) {
        request.program = SCRKIT_PATH;
        request.arguments = arguments;
    } else {
        // env sets the variables: NO_COLOR=1, COLORTERM=truecolor, or -u NAME to drop one.
        request.program = "/usr/bin/env";
        request.arguments = environment;
        // env takes the first argument that is neither an option nor an assignment as the program
        // to run. The settings must therefore come first, then the path, then scrkit's own
        // arguments, as in: env NO_COLOR=1 path show TRICKY.
        request.arguments.push_back(SCRKIT_PATH);
        request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    }
    return testsupport::runProgram(request);
}

// The example directory is the working directory, so "FORM" alone names the form and messages
// carry no path. Tests that write files use a ScratchDirectory instead, which leaves the example
// unchanged.
RunResult onExample(const std::vector<std::string>& arguments) {
    return scrkit(arguments, EXAMPLE_FORM_DIR);
}

// A small form: labels and a default that hold quotes, commas, "<" and "&".
const std::string TRICKY_DEFAULT = "\"><img src=x onerror=alert(1)>";

// The field columns in writeTrickyForm() are counted from these texts. "Size "A", <b> & c: " takes
// columns 1 to 19, so its blanks start at column 20. In the phone line the blanks start at columns
// 9 and 14. Changing a text here means moving the fields there.
std::string trickyScreen() {
    std::string screen = testsupport::filledScreen(' ', 0x17);
    testsupport::putText(screen, 2, 1, "Size \"A\", <b> & c: ____", 0x17);
    testsupport::putText(screen, 3, 1, "Phone: (___) ___", 0x1F);
    return screen;
}

// A record gives row, column, length, numeric flag, necessary flag and default, where -1 is yes
// and 0 is no. The first default has 7 characters for a field of 4 and the second is no number, so
// check prints warnings for this form but still finds no problems. The directory must exist
// already. The base name sets the upper and lower case of both file names.
void writeTrickyForm(const fs::path& directory, const std::string& base = "TRICKY") {
    writeFileBytes(directory / (base + ".SCR"), testsupport::imageFile(trickyScreen()));
    writeFileBytes(directory / (base + ".DEF"), definitionBytes({{2, 20, 4, 0, -1, "a,b \"c\""},
                                                                 {3, 9, 3, -1, 0, TRICKY_DEFAULT},
                                                                 {3, 14, 3, -1, 0, ""},
                                                                 {20, 5, 2, 0, 0, ""}}));
}

// The array of flat objects that `fields --json` writes, read by a real JSON parser. Text
// is written as UTF-8 as it is, so every \u escape in it stands for a control code.
nlohmann::json parseJson(const std::string& text) {
    // The last argument turns exceptions off: bad input gives a discarded value, and the check
    // below can then report the whole text instead of ending the test with a parser error.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << text;
    EXPECT_TRUE(parsed.is_array()) << text;
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2)) {
        if (text.compare(at, 2, "\\u") == 0) {
            EXPECT_LT(std::stoul(text.substr(at + 2, 4), nullptr, 16), 0x80u)
                << "only control codes are escaped";
        }
    }
    return parsed;
}

// Numbers are right-aligned and texts left-aligned, and a line without a default ends right after
// its label, with no blanks behind it. Boxes that share one label are told apart by a number from
// the second on: the three parts of the date are Since, Since 2 and Since 3.
const std::string EXAMPLE_TABLE =
    " n  row  col  length  numeric  necessary  name             type  label            default\n"
    " 1    4   22       8  yes      no         Customer number  -     Customer number  12345\n"
    " 2    4   43       2  yes      no         Since            -     Since\n"
    " 3    4   46       2  yes      no         Since 2          -     Since 2\n"
    " 4    4   49       4  yes      no         Since 3          -     Since 3\n"
    " 5    6   14      30  no       yes        Name             -     Name\n"
    " 6    7   14      30  no       no         Street           -     Street\n"
    " 7    8   14      20  no       no         City             -     City\n"
    " 8    8   45       2  no       no         State            -     State            TX\n"
    " 9    8   56       5  yes      no         ZIP              -     ZIP\n"
    "10    9   15       3  yes      no         Phone            -     Phone\n"
    "11    9   20       3  yes      no         Phone 2          -     Phone 2\n"
    "12    9   24       4  yes      no         Phone 3          -     Phone 3\n"
    "13   13   14      11  yes      no         Limit            -     Limit            1000.00\n"
    "14   13   40       3  yes      no         Terms            -     Terms            30\n"
    "15   13   63       1  no       no         Rating           -     Rating           C\n"
    "16   14   14      11  yes      no         Balance          -     Balance\n"
    "17   14   47       2  yes      no         Last payment     -     Last payment\n"
    "18   14   50       2  yes      no         Last payment 2   -     Last payment 2\n"
    "19   14   53       4  yes      no         Last payment 3   -     Last payment 3\n"
    "20   17   14      58  no       no         Notes            -     Notes\n";

TEST(ScrkitFields, ExampleFormTable) {
    const RunResult result = onExample({"fields", "FORM"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, EXAMPLE_TABLE);
    EXPECT_EQ(result.err, "");
}

TEST(ScrkitFields, ExampleFormJsonParsesBack) {
    const RunResult result = onExample({"fields", "--json", "FORM"});
    EXPECT_EQ(result.exitStatus, 0);
    // The search in the raw text fixes what a parser would hide: the order of the keys, the lack
    // of spaces and the bare numbers and booleans. The object has no name or type key, although
    // the table has both columns.
    EXPECT_NE(result.out.find("{\"n\":1,\"row\":4,\"col\":22,\"length\":8,\"numeric\":true,"
                              "\"necessary\":false,\"label\":\"Customer number\","
                              "\"default\":\"12345\"}"),
              std::string::npos)
        << result.out;
    const auto objects = parseJson(result.out);
    // This has to stop the test on a wrong size, since indexing a constant JSON array past its end
    // is undefined. Index 4 is field 5, as n counts from 1.
    ASSERT_EQ(objects.size(), 20u);
    EXPECT_EQ(objects[4].at("label"), "Name");
    EXPECT_EQ(objects[4].at("necessary"), true);
    EXPECT_EQ(objects[10].at("label"), "Phone 2");
    EXPECT_EQ(objects[19].at("n"), 20);
    EXPECT_EQ(objects[19].at("length"), 58);
}

TEST(ScrkitFields, ExampleFormCsv) {
    const RunResult result = onExample({"fields", "--csv", "FORM"});
    EXPECT_EQ(result.exitStatus, 0);
    // The header has 50 characters, the first record 43 and the second 28, each with its CR and
    // LF. That makes 121, so the comparison covers all of them but the last line feed.
    EXPECT_EQ(result.out.substr(0, 120),
              std::string("n,row,col,length,numeric,necessary,label,default\r\n"
                          "1,4,22,8,true,false,Customer number,12345\r\n"
                          "2,4,43,2,true,false,Since,\r\n")
                  .substr(0, 120));
    // One line for the header and one for each of the 20 fields, the last one ended like the
    // others.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 21);
}

TEST(ScrkitFields, TrickyTextIsEscapedForEachFormat) {
    ScratchDirectory scratch;
    writeTrickyForm(scratch.path);
    const RunResult table = scrkit({"fields", "TRICKY"}, scratch.path);
    EXPECT_EQ(table.exitStatus, 0);
    // The table writes quotes, commas and "<" as they are, and its columns widen to the longest
    // entry. The second phone box becomes "Phone 2", and the field on the blank row 20, which has
    // no text to take a label from, becomes "field 4".
    EXPECT_EQ(
        table.out,
        "n  row  col  length  numeric  necessary  name               type  label              "
        "default\n"
        "1    2   20       4  no       yes        Size \"A\", <b> & c  -     Size \"A\", <b> & c  "
        "a,b \"c\"\n"
        "2    3    9       3  yes      no         Phone              -     Phone              " +
            TRICKY_DEFAULT +
            "\n"
            "3    3   14       3  yes      no         Phone 2            -     Phone 2\n"
            "4   20    5       2  no       no         field 4            -     field 4\n");

    // A value with a comma or a quote is put in quotes and its own quotes are doubled, so a,b "c"
    // becomes "a,b ""c""". Phone has neither and stays bare, and an empty default is an empty last
    // column.
    const RunResult csv = scrkit({"fields", "--csv", "TRICKY"}, scratch.path);
    EXPECT_EQ(csv.out,
              "n,row,col,length,numeric,necessary,label,default\r\n"
              "1,2,20,4,false,true,\"Size \"\"A\"\", <b> & c\",\"a,b \"\"c\"\"\"\r\n"
              "2,3,9,3,true,false,Phone,\"\"\"><img src=x onerror=alert(1)>\"\r\n"
              "3,3,14,3,true,false,Phone 2,\r\n"
              "4,20,5,2,false,false,field 4,\r\n");

    const RunResult json = scrkit({"fields", "--json", "TRICKY"}, scratch.path);
    // Parsing undoes the escapes, so the values can be compared with the very strings the form was
    // built from.
    const auto objects = parseJson(json.out);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].at("label"), "Size \"A\", <b> & c");
    EXPECT_EQ(objects[0].at("default"), "a,b \"c\"");
    EXPECT_EQ(objects[1].at("default"), TRICKY_DEFAULT);
    EXPECT_EQ(objects[3].at("label"), "field 4");
}

TEST(ScrkitFields, ControlCodesBecomeGlyphsInEveryFormat) {
    ScratchDirectory scratch;
    std::string screen = testsupport::filledScreen(' ', 0x07);
    // One byte is one cell: A and three control codes fill columns 1 to 4, the colon and the blank
    // columns 5 and 6, and the field starts at 7. Columns are counted in cells, though each of
    // these glyphs takes three bytes in UTF-8.
    testsupport::putText(screen, 1, 1, "A\x01\x7F\x1B: __", 0x07);
    writeFileBytes(scratch.path / "C.SCR", testsupport::imageFile(screen));
    writeFileBytes(scratch.path / "C.DEF", definitionBytes({{1, 7, 2, 0, 0, "\t\x02"}}));
    // ☺ ⌂ ← in the label, ○ ☻ in the default.
    const std::string label = "A\xe2\x98\xba\xe2\x8c\x82\xe2\x86\x90";
    const std::string value = "\xe2\x97\x8b\xe2\x98\xbb";
    EXPECT_EQ(scrkit({"fields", "--csv", "C"}, scratch.path).out,
              "n,row,col,length,numeric,necessary,label,default\r\n1,1,7,2,false,false," + label +
                  "," + value + "\r\n");
    const auto objects = parseJson(scrkit({"fields", "--json", "C"}, scratch.path).out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].at("label"), label);
    EXPECT_EQ(objects[0].at("default"), value);
}

TEST(ScrkitCheck, ExampleFormIsSound) {
    const RunResult result = onExample({"check", "FORM"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "FORM: 20 fields, no problems\n");
}

TEST(ScrkitCheck, MissingDefinitionsMeanNoFields) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "BARE.SCR", testsupport::imageFile(trickyScreen()));
    // The lower-case argument finds the upper-case file. In the message the .DEF is spelt after
    // the argument, as there is no such file to take a spelling from, and the image is spelt as it
    // was found.
    EXPECT_EQ(scrkit({"check", "bare"}, scratch.path).out,
              "bare: no bare.DEF beside BARE.SCR: the form has no fields\n");
    // With no rows the columns shrink to their headings, and JSON gives an empty array, so that a
    // reader still gets a valid document.
    EXPECT_EQ(scrkit({"fields", "BARE"}, scratch.path).out,
              "n  row  col  length  numeric  necessary  name  type  label  default\n");
    EXPECT_EQ(scrkit({"fields", "--json", "BARE"}, scratch.path).out, "[]\n");
}

// The line names the files as the form's name gives them, directory and all.
TEST(ScrkitCheck, NoFieldsNameTheFilesBesideEachOther) {
    ScratchDirectory scratch;
    fs::create_directory(scratch.path / "sub");
    writeFileBytes(scratch.path / "sub" / "New.scr", testsupport::imageFile(trickyScreen()));
    // The argument already ends in an extension, which is replaced to get sub/NEW.DEF rather than
    // added to. The image keeps the directory as given and its own spelling, New.scr.
    const RunResult result = scrkit({"check", "sub/NEW.SCR"}, scratch.path);
    EXPECT_EQ(result.out,
              "sub/NEW.SCR: no sub/NEW.DEF beside sub/New.scr: the form has no fields\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// A default the field would refuse as typed text is a warning, beside the one for length.
TEST(ScrkitCheck, DefaultsAFieldWouldRefuseAreWarnings) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "W.SCR", testsupport::imageFile(trickyScreen()));
    // Record 1 breaks two rules at once: 16 characters in a field of 9, and letters in a numeric
    // field. Record 2 shows that a sign and a decimal point are accepted in a number. Record 3
    // fits with 8 characters but holds a tab. Record 4 holds bytes above 7Fh, which are characters
    // and not control codes, and draws no warning.
    writeFileBytes(scratch.path / "W.DEF", definitionBytes({{5, 5, 9, -1, 0, "sixteen letters!"},
                                                            {6, 5, 9, -1, 0, "-12.5"},
                                                            {7, 5, 9, 0, 0, "tab\there"},
                                                            {8, 5, 9, 0, 0, "\x82t\xe9"}}));
    const RunResult result = scrkit({"check", "W"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 0);
    // Warnings come in the order of the records, with length before content, and they change
    // neither the exit status nor the words "no problems".
    EXPECT_EQ(result.out,
              "W.DEF: record 1: warning: default value of 16 characters is longer than the "
              "field (9)\n"
              "W.DEF: record 1: warning: default value \"sixteen letters!\" of a numeric field "
              "is not a number\n"
              "W.DEF: record 3: warning: default value holds the control code 09h, which the "
              "field does not take\n"
              "W: 4 fields, no problems\n");
}

TEST(ScrkitCheck, LongDefaultIsAWarningOnly) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "W.SCR", testsupport::imageFile(trickyScreen()));
    // Five characters for a field of 3 give the length warning alone, since the field is not
    // numeric. A single field also brings out the singular "1 field" in the summary.
    writeFileBytes(scratch.path / "W.DEF", definitionBytes({{5, 5, 3, 0, 0, "12345"}}));
    const RunResult result = scrkit({"check", "W"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out,
              "W.DEF: record 1: warning: default value of 5 characters is longer than the "
              "field (3)\nW: 1 field, no problems\n");
}

// A .DEF with a problem in each of its records, and one that is only partly whole.
std::string badDefinitions() {
    // Six records of 90 bytes and the two bytes "xx" make 542 bytes. Record 4 would end at column
    // 76 + 6 - 1 = 81. Record 1 covers columns 10 to 14 and record 5 columns 14 and 15, so they
    // share column 14. Record 6 starts at 16, right behind record 5 with no cell between them.
    return definitionBytes({{4, 10, 5, 0, 0, ""},
                            {0, 10, 5, 0, 0, ""},
                            {4, 15, 0, 0, 0, ""},
                            {4, 76, 6, 1, 0, ""},
                            {4, 14, 2, 0, -2, ""},
                            {4, 16, 2, 0, 0, ""}}) +
           "xx";
}

// The line on the file's size comes first, then the records in order, with faulty values before
// clashes with other fields. Record 3 has no cells, so it gets a line for its length but none for
// lying at column 15, inside record 5.
const std::vector<std::string> BAD_LINES = {
    "BAD.DEF: size 542 bytes, not a whole number of 90-byte records",
    "BAD.DEF: record 2: row 0",
    "BAD.DEF: record 3: length 0",
    "BAD.DEF: record 4: runs past column 80 (column 76, length 6)",
    "BAD.DEF: record 4: numeric flag 1",
    "BAD.DEF: record 5: necessary flag -2",
    "BAD.DEF: record 5: overlaps record 1",
    "BAD.DEF: record 6: touches record 5",
};

// check prints these lines bare to standard output, while other commands print the same lines to
// standard error behind "scrkit: ". The prefix lets one list serve both.
std::string joined(const std::vector<std::string>& lines, const std::string& prefix) {
    std::string text;
    for (const std::string& line : lines) text += prefix + line + "\n";
    return text;
}

TEST(ScrkitCheck, EveryProblemOnALineOfItsOwn) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "BAD.SCR", testsupport::imageFile(trickyScreen()));
    writeFileBytes(scratch.path / "BAD.DEF", badDefinitions());
    const RunResult result = scrkit({"check", "BAD"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, joined(BAD_LINES, ""));
    EXPECT_EQ(result.err, "");
}

// For check the list of problems is the result. For the other commands it is an error, so standard
// output must stay empty and a reader of a pipe never gets half a table.
TEST(ScrkitCheck, OtherCommandsRefuseAnUnsoundForm) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "BAD.SCR", testsupport::imageFile(trickyScreen()));
    writeFileBytes(scratch.path / "BAD.DEF", badDefinitions());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"show", "BAD"}, {"fields", "BAD"}, {"fields", "--csv", "BAD"}}) {
        const RunResult result = scrkit(command, scratch.path);
        EXPECT_EQ(result.exitStatus, 1) << command[0];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, joined(BAD_LINES, "scrkit: "));
    }
    // Without the fields the .DEF is not read.
    EXPECT_EQ(scrkit({"show", "--no-fields", "BAD"}, scratch.path).exitStatus, 0);
}

TEST(ScrkitCheck, EmptyAndOversizedDefinitions) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "E.SCR", testsupport::imageFile(trickyScreen()));
    // An empty file is not treated like a missing one: without a .DEF the form has no fields, but
    // a .DEF with no bytes in it is reported as a problem.
    writeFileBytes(scratch.path / "E.DEF", "");
    EXPECT_EQ(scrkit({"check", "E"}, scratch.path).out, "E.DEF: empty\n");
    std::vector<DefinitionSpec> many;
    // Each field gets a row of its own, so none overlap or touch, and the number of records is the
    // only problem left to report. 21 is the first count above the limit of 20.
    for (int row = 1; row <= 21; ++row)
        many.push_back({static_cast<std::int16_t>(row), 1, 3, 0, 0, ""});
    writeFileBytes(scratch.path / "E.DEF", definitionBytes(many));
    const RunResult result = scrkit({"check", "E"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "E.DEF: 21 records, more than 20\n");
}

// A .DEF too large to be one is read only in part, yet its lines give its whole size.
TEST(ScrkitCheck, HugeDefinitionsGiveTheirWholeSize) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "H.SCR", testsupport::imageFile(trickyScreen()));
    // 2000000 bytes hold 22222 whole records of 90 bytes, which is 1999980, and 20 bytes more.
    // Both the size line and the count line are therefore due.
    writeFileBytes(scratch.path / "H.DEF", std::string(2000000, '\0'));
    const RunResult result = scrkit({"check", "H"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 1);
    // The zero bytes are faulty records as well. Cutting the output at the first line about a
    // record keeps the test to the two lines about the file as a whole.
    EXPECT_EQ(result.out.substr(0, result.out.find("H.DEF: record 1:")),
              "H.DEF: size 2000000 bytes, not a whole number of 90-byte records\n"
              "H.DEF: 22222 records, more than 20\n");
}

// The plain lines of a screen: glyphs, blanks at the end left out.
TEST(ScrkitShow, PlainTextWithoutATerminal) {
    ScratchDirectory scratch;
    writeTrickyForm(scratch.path);
    const RunResult result = scrkit({"show", "TRICKY"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 0);
    // Row 1 is blank and gives a bare line end, rows 2 and 3 hold the text, and the 22 rows below
    // are blank: 25 lines in all, one for each row of the screen.
    EXPECT_EQ(result.out,
              "\nSize \"A\", <b> & c: ____\nPhone: (___) ___\n" + std::string(22, '\n'));
}

TEST(ScrkitShow, ColouredLinesWithFieldColours) {
    ScratchDirectory scratch;
    std::string screen = testsupport::filledScreen(' ', 0x07);
    // An attribute holds the foreground in its low four bits, the background in the next three and
    // blinking in the top bit. 1Eh is foreground 14 (SGR 93) on background 1 (SGR 44), and 8Ch is
    // blinking, foreground 12 (SGR 91) on background 0 (SGR 40).
    testsupport::putText(screen, 1, 1, "Ab: __", 0x1E);
    testsupport::putText(screen, 2, 1, "\x01", 0x8C);
    writeFileBytes(scratch.path / "S.SCR", testsupport::imageFile(screen));
    writeFileBytes(scratch.path / "S.DEF", definitionBytes({{1, 5, 2, 0, 0, ""}}));
    const RunResult result = scrkit({"show", "--color=always", "S"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 0);
    // Yellow on blue; the field in blue on magenta (one below yellow, taken as 0 to 7); the
    // light grey blanks on black after them left out.
    const std::string row1 = "\x1b[0;93;44mAb: \x1b[34;45m__\x1b[0m\n";
    // Blinking light red on black: SGR 5; the ☺ glyph, never the control byte.
    const std::string row2 = "\x1b[5;91;40m\xe2\x98\xba\x1b[0m\n";
    // A line opens with a 0 and both colours, a change within it sends the new colours only, and a
    // reset stands before the line end, so no colour runs on into the next line. The 23 rows
    // without text get no sequences at all.
    EXPECT_EQ(result.out, row1 + row2 + std::string(23, '\n'));

    const RunResult bare = scrkit({"show", "--color=always", "--no-fields", "S"}, scratch.path);
    // rfind() from position 0 can only match at the very start, so this tests a prefix. Without
    // the fields the two blanks keep the yellow on blue of the text before them.
    EXPECT_EQ(bare.out.rfind("\x1b[0;93;44mAb: __\x1b[0m\n", 0), 0u);

    // With COLORTERM=truecolor the same cells come as red, green and blue values instead of
    // palette numbers: yellow is 255, 255, 85 and blue 0, 0, 170.
    const RunResult exact =
        scrkit({"show", "--color=always", "S"}, scratch.path, {"COLORTERM=truecolor"});
    EXPECT_EQ(exact.out.rfind("\x1b[0;38;2;255;255;85;48;2;0;0;170mAb: "
                              "\x1b[38;2;0;0;170;48;2;170;0;170m__\x1b[0m\n",
                              0),
              0u);
}

TEST(ScrkitShow, NoColorUnlessAskedForAlways) {
    ScratchDirectory scratch;
    writeTrickyForm(scratch.path);
    const RunResult never = scrkit({"show", "--color=never", "TRICKY"}, scratch.path);
    const RunResult noColor = scrkit({"show", "TRICKY"}, scratch.path, {"NO_COLOR=1"});
    // An explicit --color=always outranks NO_COLOR, so its output must hold sequences although the
    // variable is set.
    const RunResult always =
        scrkit({"show", "--color=always", "TRICKY"}, scratch.path, {"NO_COLOR=1"});
    EXPECT_EQ(never.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(noColor.out, never.out);
    EXPECT_NE(always.out.find("\x1b[0m\n"), std::string::npos);
}

TEST(ScrkitShow, ShortImageIsPaddedAndLongOneCut) {
    ScratchDirectory scratch;
    // Length word 3: one cell and a character without its attribute.
    writeFileBytes(scratch.path / "SHORT.SCR",
                   std::string("\xFD\x00\xB8\x00\x00\x03\x00Z\x4EQ", 10));
    // Z has the attribute 4Eh, foreground 14 on background 4, hence 93 and 41. Q is the third and
    // last byte, so its attribute is filled in as light grey on black, 37 and 40. The cells after
    // it count as blanks and are left out.
    const RunResult result = scrkit({"show", "--color=always", "SHORT"}, scratch.path);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "\x1b[0;93;41mZ\x1b[37;40mQ\x1b[0m\n" + std::string(24, '\n'));
    // Of a longer image the first 4000 bytes are the screen.
    std::string longImage = std::string("\xFD\x00\xB8\x00\x00\x40\x1F", 7) +
                            testsupport::filledScreen('a', 0x07) +
                            testsupport::filledScreen('b', 0x07);
    // The length word 1F40h is 8000, two screens of 80 x 25 cells at 2 bytes a cell. If anything
    // past the first 4000 bytes were used, a "b" would appear in the output.
    writeFileBytes(scratch.path / "LONG.SCR", longImage);
    const RunResult longer = scrkit({"show", "LONG"}, scratch.path);
    EXPECT_EQ(longer.exitStatus, 0);
    EXPECT_EQ(longer.out, [] {
        std::string lines;
        for (int row = 0; row < 25; ++row) lines += std::string(80, 'a') + "\n";
        return lines;
    }());
}

// The coloured lines of the example read back as a terminal shows them give its image: each
// cell's glyph and colours, and past a line's end blanks in light grey on black. Nothing but
// SGR sequences, and no line ends in colour.
TEST(ScrkitShow, ColouredExampleReadsBackToItsImage) {
    const RunResult coloured = onExample({"show", "--color=always", "--no-fields", "FORM"});
    const RunResult plain = onExample({"show", "--color=never", "--no-fields", "FORM"});
    ASSERT_EQ(coloured.exitStatus, 0);
    const testsupport::SgrText text = testsupport::readSgrText(coloured.out);
    ASSERT_EQ(text.error, "");
    EXPECT_EQ(text.colouredLineEnds, 0);
    // The rows are indexed below without a further check, so a missing line has to end the test
    // here.
    ASSERT_EQ(text.lines.size(), 25u);
    const std::optional<std::string> file =
        testsupport::readFileBytes(EXAMPLE_FORM_DIR "/FORM.SCR");
    ASSERT_TRUE(file.has_value());
    // The image follows a header of 7 bytes. Once that is cut off, offset 0 is the character in
    // row 1, column 1.
    const std::string image = file->substr(7);
    std::istringstream plainLines(plain.out);
    for (int row = 1; row <= 25; ++row) {
        const std::vector<testsupport::SgrCell>& cells =
            text.lines[static_cast<std::size_t>(row - 1)];
        std::string glyphs;
        for (int col = 1; col <= 80; ++col) {
            // A row takes 160 bytes and a cell 2, the character before its attribute. Row 4,
            // column 22 is at 160 * 3 + 2 * 21 = 522, with its attribute at 523.
            const std::size_t at = static_cast<std::size_t>(160 * (row - 1) + 2 * (col - 1));
            // Without the cast a blinking attribute such as 8Ch could turn negative where char is
            // signed, and would then match no value from 0 to 255.
            const int attribute = static_cast<std::uint8_t>(image[at + 1]);
            if (col <= static_cast<int>(cells.size())) {
                const testsupport::SgrCell& cell = cells[static_cast<std::size_t>(col - 1)];
                EXPECT_EQ(testsupport::attributeOf(cell), attribute) << row << "," << col;
                glyphs += cell.glyph;
            } else {
                // A cell that was left out must be one that nobody would miss: a blank or a zero
                // byte in light grey on black. A blank on a coloured background can be seen, so it
                // has to be in the output.
                EXPECT_TRUE(image[at] == ' ' || image[at] == '\0') << row << "," << col;
                EXPECT_EQ(attribute, 0x07) << row << "," << col;
            }
        }
        std::string line;
        std::getline(plainLines, line);
        // Blanks at the end may be present in the coloured line, where their colour matters, but
        // not in the plain one. On a row of blanks find_last_not_of() gives npos, and npos + 1
        // wraps to 0, so the result is an empty string.
        EXPECT_EQ(glyphs.substr(0, glyphs.find_last_not_of(' ') + 1), line) << "row " << row;
    }
}

// An argument must start with a directory of three letters and a separator, because the test takes
// its first four characters as the directory part of the expected line.
struct NameCase {
    const char* title;
    std::string argument;
};

class ScrkitNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScrkitNames, FindThePair) {
    ScratchDirectory scratch;
    fs::create_directory(scratch.path / "Sub");
    // The files are Sub/Tricky.SCR and Sub/Tricky.DEF, a mix of cases that the arguments mostly do
    // not repeat, so directory and file both have to be found without regard to case.
    writeTrickyForm(scratch.path / "Sub", "Tricky");
    const RunResult result = scrkit({"check", GetParam().argument}, scratch.path);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::string summary = GetParam().argument + ": 4 fields, no problems\n";
    // The warnings for this form's defaults come before the summary, so only the end of the output
    // is compared with it. The size is checked first, as the subtraction would wrap around on a
    // shorter output. The 16 characters compared last are 4 of directory and separator and 12 of
    // "Tricky.DEF: ".
    ASSERT_GE(result.out.size(), summary.size());
    EXPECT_EQ(result.out.substr(result.out.size() - summary.size()), summary);
    // The lines name the .DEF by the directory as given and the file as found.
    EXPECT_EQ(result.out.substr(0, 16), GetParam().argument.substr(0, 4) + "Tricky.DEF: ");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrkitNames,
                         ::testing::Values(NameCase{"upper case", "SUB/TRICKY"},
                                           NameCase{"image name", "sub/tricky.scr"},
                                           NameCase{"definitions name", "SUB/Tricky.DEF"},
                                           NameCase{"backslash", "sub\\TRICKY"},
                                           NameCase{"other extension", "Sub\\tricky.txt"}));

// Status 1 stands for a form that cannot be used and status 2 for a wrong command line. With
// status 2 the message ends in a line that points to the help of the program or of the command.
struct ErrorCase {
    const char* title;
    std::vector<std::string> arguments;
    int status;
    std::string err;
};

class ScrkitErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScrkitErrors, SayWhy) {
    ScratchDirectory scratch;
    writeTrickyForm(scratch.path);
    // The length word is 0FA0h, or 4000, but only 100 bytes follow. The string gets an explicit
    // length because the header holds zero bytes, at which a plain literal would end.
    writeFileBytes(scratch.path / "HALF.SCR",
                   std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7) + std::string(100, 'x'));
    writeFileBytes(scratch.path / "TINY.SCR", "\xFD\x00");
    // The length word is 4001h, or 16385, one more than 16384. All those bytes are present, so the
    // file is refused for its length alone and not for being cut short.
    writeFileBytes(scratch.path / "HUGE.SCR",
                   std::string("\xFD\x00\xB8\x00\x00\x01\x40", 7) + std::string(16385, 'x'));
    // The image is good, so the error can only come from the directory that stands in place of the
    // .DEF. That one is not taken for a missing file, which would have meant a form without
    // fields.
    writeFileBytes(scratch.path / "DIR.SCR", testsupport::imageFile(trickyScreen()));
    fs::create_directory(scratch.path / "dir.def");
    fs::create_directory(scratch.path / "FOLDER.SCR");
    const RunResult result = scrkit(GetParam().arguments, scratch.path);
    EXPECT_EQ(result.exitStatus, GetParam().status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, GetParam().err);
}

// A std::string rather than a literal, so that the cases can append it to a message with +.
const std::string TRY = "scrkit: try 'scrkit --help'\n";

// The file errors use names that differ from the fixtures in case where the spelling matters:
// "half" is reported as HALF.SCR, the name found. A control byte in a name is printed as "?" so
// that it cannot reach the terminal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrkitErrors,
    ::testing::Values(
        ErrorCase{"missing image", {"show", "NONE"}, 1, "scrkit: NONE.SCR: File not found\n"},
        ErrorCase{"missing directory",
                  {"fields", "no/where"},
                  1,
                  "scrkit: no/where.SCR: Path not found\n"},
        ErrorCase{"image shorter than its header says",
                  {"check", "half"},
                  1,
                  "scrkit: HALF.SCR: Bad file mode\n"},
        ErrorCase{"image shorter than a header",
                  {"show", "TINY"},
                  1,
                  "scrkit: TINY.SCR: Bad file mode\n"},
        ErrorCase{
            "length past display memory", {"show", "HUGE"}, 1, "scrkit: HUGE.SCR: Bad file mode\n"},
        ErrorCase{"image is a directory",
                  {"show", "FOLDER"},
                  1,
                  "scrkit: FOLDER.SCR: Path/File access error\n"},
        ErrorCase{"definitions are a directory",
                  {"check", "DIR"},
                  1,
                  "scrkit: DIR.DEF: Path/File access error\n"},
        // Only a name the system refuses is a bad one; the ones DOS refuses are looked for.
        ErrorCase{"bad name",
                  {"show", std::string(300, 'N')},
                  1,
                  "scrkit: " + std::string(300, 'N') + ".SCR: Bad file name\n"},
        ErrorCase{"name DOS refuses", {"show", "A+B"}, 1, "scrkit: A+B.SCR: File not found\n"},
        ErrorCase{
            "control byte in a name", {"show", "A\x01"}, 1, "scrkit: A?.SCR: File not found\n"},
        ErrorCase{"no command", {}, 2, "scrkit: missing command\n" + TRY},
        ErrorCase{"unknown command", {"draw", "X"}, 2, "scrkit: unknown command draw\n" + TRY},
        ErrorCase{
            "unknown program option", {"--colour"}, 2, "scrkit: unknown option --colour\n" + TRY},
        ErrorCase{"missing form",
                  {"show"},
                  2,
                  "scrkit: missing operand\nscrkit: try 'scrkit show --help'\n"},
        ErrorCase{"two forms",
                  {"check", "A", "B"},
                  2,
                  "scrkit: unexpected operand B\nscrkit: try 'scrkit check --help'\n"},
        ErrorCase{"unknown option",
                  {"fields", "--xml", "TRICKY"},
                  2,
                  "scrkit: unknown option --xml\nscrkit: try 'scrkit fields --help'\n"},
        ErrorCase{"both formats",
                  {"fields", "--json", "--csv", "TRICKY"},
                  2,
                  "scrkit: --json and --csv exclude each other\n"
                  "scrkit: try 'scrkit fields --help'\n"},
        ErrorCase{"bad colour",
                  {"show", "--color=blue", "TRICKY"},
                  2,
                  "scrkit: --color takes auto, always or never, not 'blue'\n"
                  "scrkit: try 'scrkit show --help'\n"},
        ErrorCase{"colour without value",
                  {"show", "TRICKY", "--color", "always"},
                  2,
                  "scrkit: unexpected operand always\nscrkit: try 'scrkit show --help'\n"},
        ErrorCase{"misspelt option with a value",
                  {"show", "--colour=always", "TRICKY"},
                  2,
                  "scrkit: unknown option --colour\nscrkit: try 'scrkit show --help'\n"},
        ErrorCase{"part of an option name",
                  {"show", "--col", "TRICKY"},
                  2,
                  "scrkit: unknown option --col\nscrkit: try 'scrkit show --help'\n"},
        ErrorCase{"help on an unknown command",
                  {"help", "draw"},
                  2,
                  "scrkit: unknown command draw\n" + TRY},
        ErrorCase{"flag with a value",
                  {"show", "--no-fields=1", "TRICKY"},
                  2,
                  "scrkit: option --no-fields takes no value\n"
                  "scrkit: try 'scrkit show --help'\n"}));

struct SpellingCase {
    const char* title;
    std::vector<std::string> arguments;
    std::vector<std::string> sameAs;  // arguments that give the same status, output and errors
};

class ScrkitSpellings : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(ScrkitSpellings, Agree) {
    const RunResult expected = onExample(GetParam().sameAs);
    // The reference run must succeed, or two command lines that fail in the same way would count
    // as agreeing.
    EXPECT_EQ(expected.exitStatus, 0) << expected.err;
    const RunResult result = onExample(GetParam().arguments);
    EXPECT_EQ(result.exitStatus, expected.exitStatus);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrkitSpellings,
    ::testing::Values(
        // Without a value --color is --color=auto: no colours through a pipe.
        SpellingCase{"colour left out", {"show", "--color", "FORM"}, {"show", "FORM"}},
        SpellingCase{"colour left out at the end", {"show", "FORM", "--color"}, {"show", "FORM"}},
        SpellingCase{
            "form after --", {"fields", "--csv", "--", "FORM"}, {"fields", "--csv", "FORM"}},
        SpellingCase{"help of the program", {"help"}, {"--help"}},
        SpellingCase{"help of a command", {"help", "show"}, {"show", "--help"}},
        SpellingCase{"help of export", {"help", "export"}, {"export", "-h"}},
        SpellingCase{"help of help", {"help", "help"}, {"--help"}}));

// On a terminal the colour left out is auto, so the screen comes in colour.
TEST(ScrkitShow, ColourLeftOutIsAutoOnATerminal) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    testsupport::TerminalSession session;
    // The session gives the program a terminal instead of a pipe. With the same arguments a pipe
    // gets plain text, as the "colour left out" case shows, so the terminal alone makes the
    // difference.
    testsupport::startSession(session,
                              {SCRKIT_PATH, {"show", "--color", "FORM"}, EXAMPLE_FORM_DIR});
    EXPECT_EQ(testsupport::waitForExit(session), 0);
    EXPECT_NE(session.output.find("\x1b[0;"), std::string::npos) << session.output;
}

// The file of -o may be joined to it; the record goes there and nothing to standard output.
TEST(ScrkitFill, OutputFileJoinedToItsOption) {
    for (const std::vector<std::string>& option :
         {std::vector<std::string>{"-ocustomers.jsonl"}, {"-o", "customers.jsonl"}}) {
        // A fresh directory for each spelling, so that a file left by the first run cannot make
        // the second one pass.
        ScratchDirectory scratch;
        std::vector<std::string> arguments = {"fill"};
        arguments.insert(arguments.end(), option.begin(), option.end());
        arguments.push_back(std::string(EXAMPLE_FORM_DIR) + "/FORM");
        // Four tabs lead from field 1 to field 5, Name, where "Ann" is typed. The explicit length
        // keeps the zero byte after it, at which a plain literal would end. The file name is
        // relative, so the record lands in the scratch directory the program runs in.
        testsupport::RunRequest request{SCRKIT_PATH, arguments, std::string("\t\t\t\tAnn\0D", 10),
                                        scratch.path};
        const RunResult result = testsupport::runProgram(request);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.out, "");
        const auto records = testsupport::readFileBytes(scratch.path / "customers.jsonl");
        ASSERT_TRUE(records.has_value()) << option[0];
        EXPECT_NE(records->find("\"Name\":\"Ann\""), std::string::npos) << *records;
    }
}

TEST(ScrkitProgram, VersionAndHelp) {
    const RunResult version = onExample({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "scrkit 1.1.0\n");
    const RunResult help = onExample({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* command : {"show", "fields", "check", "export", "fill"}) {
        // The line feed, the two blanks and the blank behind the name tie the match to the
        // command's own entry, so the word "show" somewhere in a sentence does not count.
        EXPECT_NE(help.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
    }
    for (const char* command : {"show", "fields", "check"}) {
        const RunResult commandHelp = onExample({command, "--help"});
        EXPECT_EQ(commandHelp.exitStatus, 0);
        EXPECT_EQ(commandHelp.out.rfind("Usage: scrkit " + std::string(command) + " ", 0), 0u)
            << commandHelp.out;
    }
}

TEST(ScrkitProgram, WriteErrorOnStandardOutput) {
    // /dev/full takes no byte: the output cannot be written.
    testsupport::RunRequest request;
    request.program = "/bin/sh";
    // The first argument after the script becomes $0, which spares quoting the path within the
    // script. exec replaces the shell with scrkit, so the exit status is that of scrkit itself,
    // and standard error stays out of the redirection.
    request.arguments = {"-c", std::string("exec \"$0\" fields FORM >/dev/full"), SCRKIT_PATH};
    request.directory = EXAMPLE_FORM_DIR;
    const RunResult result = testsupport::runProgram(request);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "scrkit: standard output: No space left on device\n");
}

}  // namespace
