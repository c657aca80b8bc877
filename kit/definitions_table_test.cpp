/*
 * Checks readDefinitionsTable from both sides: definitions printed as a table must read back to
 * the same bytes, and a faulty table must give exact messages. The good path goes from encoded
 * records through decodeDefinitions, fieldsOf and a printer to a table, then through the reader
 * and definitionsContent back to bytes. The faulty tables are cases of one parameterised test that
 * compares the whole list of problems, so wording, order and number all count.
 */
#include "kit/definitions_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "forms/definitions_check.h"
#include "kit/field_listing.h"
#include "tests/support/definition_bytes.h"
#include "tests/support/test_names.h"

namespace kit {
namespace {

using testsupport::definitionBytes;
using testsupport::DefinitionSpec;

// The value of a set flag in a record: the reader must turn true, yes and 1 into -1, or the byte
// comparisons fail.
constexpr std::int16_t YES = -1;

// Sound records with every kind of default scrkit fields prints: empty, with commas and
// quotes, a leading blank, CP437 glyphs of control codes and the upper half, 80 long.
const std::string SOUND_DEFINITIONS = definitionBytes({
    {4, 22, 8, YES, 0, "12345"},
    {4, 40, 30, 0, YES, "Say \"hi\", then go"},
    {6, 14, 30, 0, 0, ""},
    {7, 14, 30, YES, YES, " leading blank"},
    {8, 1, 12, 0, 0, "\x82\xc9\x01\x7f\xff\x1b\x0a\x0d"},
    {24, 80, 1, 0, 0, "x"},
    {10, 1, 80, 0, 0, std::string(79, '\xcd') + "!"},
});

std::vector<forms::Field> soundFields() {
    return forms::fieldsOf(forms::decodeDefinitions(SOUND_DEFINITIONS));
}

// No format is passed, so the output of both printers must also be recognised by its first byte.
void expectSameDefinitions(const std::string& table, std::string_view name) {
    const DefinitionsTable read = readDefinitionsTable(table, name, "FORM.DEF");
    // The macro evaluates the streamed text only when the expectation fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    // The check's warnings of defaults the fields would refuse: the letters of the numeric
    // field's default and the control code of the fifth field's; nothing else.
    EXPECT_EQ(read.warnings.size(), 2u);
    for (const std::string& warning : read.warnings) {
        EXPECT_NE(warning.find(": warning: default value "), std::string::npos) << warning;
    }
    // Encoding the records again compares all of them at once: a lost leading blank, a changed
    // control code or another order of fields shows as different bytes.
    EXPECT_EQ(forms::definitionsContent(read.records), SOUND_DEFINITIONS);
}

TEST(DefinitionsTable, FieldsJsonReadsBackTheSameDefinitions) {
    expectSameDefinitions(fieldsJson(soundFields()), "fields.json");
}

// The default with a comma and quotes needs quoting here: bare, it would split into two cells and
// the row would no longer match the header.
TEST(DefinitionsTable, FieldsCsvReadsBackTheSameDefinitions) {
    expectSameDefinitions(fieldsCsv(soundFields()), "fields.csv");
}

// The byte order mark must be dropped before the header is read, or the first column would not be
// named "default". The fields start at columns 1, 10, 20 and 30 with length 5, so the gaps keep
// the layout rules out of this test.
TEST(DefinitionsTable, ColumnsInAnyOrderFlagsInAnyForm) {
    const std::string csv =
        "\xEF\xBB\xBF"
        "default,necessary,length,col,row,numeric\n"
        "a,YES,5,1,1,True\n"
        ",No,5,10,1,0\n"
        "\n"
        ",1,5,20,1,\n"
        ",FALSE,5,30,1,yes\n";
    const DefinitionsTable read = readDefinitionsTable(csv, "fields.csv", "FORM.DEF");
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    // The row ",1,5,20,1," shows the mapping by name: default empty, necessary 1, length 5, col
    // 20, row 1 and numeric empty give {1, 20, 5, 0, YES, ""}. The blank line before it adds no
    // record.
    EXPECT_EQ(forms::definitionsContent(read.records), definitionBytes({{1, 1, 5, YES, YES, "a"},
                                                                        {1, 10, 5, 0, 0, ""},
                                                                        {1, 20, 5, 0, YES, ""},
                                                                        {1, 30, 5, YES, 0, ""}}));
    // The two blanks before the bracket must not stop the guess of JSON. A flag may be a text or a
    // number, and null and 7 pass because n and label are ignored.
    const std::string json =
        "  [{\"col\":3,\"row\":2,\"length\":4,\"numeric\":\"no\",\"necessary\":1,\"n\":null,"
        "\"label\":7}]";
    EXPECT_EQ(forms::definitionsContent(readDefinitionsTable(json, "t", "FORM.DEF").records),
              definitionBytes({{2, 3, 4, 0, YES, ""}}));
}

TEST(DefinitionsTable, WarningsNameTheLine) {
    // The default has 7 characters for a field of 3. That leaves problems empty, so the record
    // stays usable.
    const DefinitionsTable read = readDefinitionsTable(
        "row,col,length,default\r\n1,1,3,toolong\r\n", "fields.csv", "FORM.DEF");
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.warnings,
              std::vector<std::string>{"fields.csv: line 2: warning: default value of 7 characters "
                                       "is longer than the field (3)"});
}

// One faulty table and the full list of problems it must give, in order. The test's name is made
// from the title, so two cases need different titles.
struct TableCase {
    const char* title;
    std::string table;
    std::vector<std::string> problems;
    TableFormat format = TableFormat::Guess;
};

// Test listings show the case by its title.
void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.title;
}

class BadTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(BadTables, Named) {
    const TableCase& c = GetParam();
    // Works out the format apart from the reader, so that the table's name fits the expected
    // messages. An empty table gives npos, which must be ruled out before indexing, and counts as
    // CSV.
    const std::size_t first = c.table.find_first_not_of(" \n");
    const bool json =
        c.format == TableFormat::Json ||
        (c.format == TableFormat::Guess && first != std::string::npos && c.table[first] == '[');
    const std::string name = json ? "fields.json" : "fields.csv";
    const DefinitionsTable read = readDefinitionsTable(c.table, name, "FORM.DEF", c.format);
    EXPECT_EQ(read.problems, c.problems);
}

const std::string HEADER = "n,row,col,length,numeric,necessary,label,default\r\n";

// Puts each field on a row of its own, so none overlap or touch: 21 rows break just the limit of
// 20 records.
std::string manyRows(int count) {
    std::string csv = "row,col,length\n";
    for (int i = 1; i <= count; ++i) csv += std::to_string(i) + ",1,5\n";
    return csv;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTables,
    ::testing::Values(
        TableCase{"empty table", "", {"fields.csv: no fields; remove FORM.DEF to have none"}},
        TableCase{"header alone", HEADER, {"fields.csv: no fields; remove FORM.DEF to have none"}},
        TableCase{
            "empty json array", " [ ]\n", {"fields.json: no fields; remove FORM.DEF to have none"}},
        TableCase{"length 0",
                  HEADER + "1,4,22,8,true,false,Customer number,\r\n" +
                      "2,4,40,2,false,false,Since,\r\n" + "3,5,10,0,false,false,x,\r\n",
                  {"fields.csv: line 4: length 0"}},
        TableCase{"missing column",
                  "row,col\r\n1,2\r\n",
                  {"fields.csv: line 1: missing column \"length\""}},
        TableCase{"unknown and repeated columns",
                  "row,col,length,colour,row\r\n1,2,3,4,5\r\n",
                  {"fields.csv: line 1: unknown column \"colour\"",
                   "fields.csv: line 1: column \"row\" twice"}},
        TableCase{"every problem of a row",
                  "row,col,length,numeric,necessary,default\n"
                  "x1,70000,-,maybe,2,\xe2\x82\xac\n",
                  {"fields.csv: line 2: row \"x1\" is not a whole number from -32768 to 32767",
                   "fields.csv: line 2: col \"70000\" is not a whole number from -32768 to 32767",
                   "fields.csv: line 2: length \"-\" is not a whole number from -32768 to 32767",
                   "fields.csv: line 2: numeric \"maybe\" is not true or false, yes or no, 1 or 0",
                   "fields.csv: line 2: necessary \"2\" is not true or false, yes or no, 1 or 0",
                   "fields.csv: line 2: default: U+20AC '€' has no code page 437 form"}},
        TableCase{"default too long",
                  "row,col,length,default\n1,1,80," + std::string(81, 'd') + "\n",
                  {"fields.csv: line 2: default of 81 characters, more than 80"}},
        TableCase{"default not utf8",
                  "row,col,length,default\n1,1,5,ab\xff\n",
                  {"fields.csv: line 2: default: invalid UTF-8 byte FFh"}},
        TableCase{"wrong number of cells",
                  "row,col,length\n1,1,5\n2,2\n",
                  {"fields.csv: line 3: 2 cells; the header has 3"}},
        TableCase{"open quote",
                  "row,col,length\n1,1,\"5\n",
                  {"fields.csv: line 2: a quoted cell has no closing quote"}},
        TableCase{"rules in line numbers",
                  "row,col,length,label\n1,1,10,\"two\nlines\"\n1,5,3,\n\n1,11,2,\n30,1,1,\n",
                  {"fields.csv: line 4: overlaps line 2", "fields.csv: line 6: touches line 2",
                   "fields.csv: line 7: row 30"}},
        TableCase{"more than 20", manyRows(21), {"fields.csv: 21 records, more than 20"}},
        TableCase{"not json", "[{\"row\":1,}]", {"fields.json: line 1, column 11: not JSON"}},
        TableCase{"json number out of range",
                  "[{\"n\":1e9999,\"row\":1,\"col\":1,\"length\":1}]",
                  {"fields.json: not JSON that can be read: a number out of range"}},
        TableCase{"json nested too deep",
                  "[{\"row\":1,\"col\":1,\"length\":1,\n\"default\":" + std::string(70000, '[') +
                      std::string(70000, ']') + "}]",
                  {"fields.json: line 2, column 41: nested deeper than 32 levels"}},
        TableCase{"json key twice",
                  "[{\"row\":1,\"col\":1,\"length\":1},\n {\"row\":2,\"col\":1,\"row\":3}]",
                  {"fields.json: record 2: key \"row\" twice"}},
        TableCase{"json not an array",
                  "{\"row\":1}",
                  {"fields.json: not a JSON array of fields"},
                  TableFormat::Json},
        TableCase{"json records",
                  "[1,\n {\"row\":2,\"col\":1,\"length\":5},\n"
                  " {\"row\":2,\"col\":3,\"length\":2,\"colour\":4},\n"
                  " {\"row\":2,\"col\":5,\"length\":2},\n"
                  " {\"row\":4.5,\"col\":\"7\",\"numeric\":null,\"default\":5}]",
                  {"fields.json: record 1: not a JSON object",
                   "fields.json: record 3: unknown key \"colour\"",
                   "fields.json: record 4: overlaps record 2",
                   "fields.json: record 5: missing key \"length\"",
                   "fields.json: record 5: row 4.5 is not a whole number from -32768 to 32767",
                   "fields.json: record 5: numeric null is not true or false, yes or no, 1 or 0",
                   "fields.json: record 5: default 5 is not a text"}},
        TableCase{"csv said",
                  "[not,a,header]\n1,2,3\n",
                  {"fields.csv: line 1: unknown column \"[not\"",
                   "fields.csv: line 1: unknown column \"a\"",
                   "fields.csv: line 1: unknown column \"header]\"",
                   "fields.csv: line 1: missing column \"row\"",
                   "fields.csv: line 1: missing column \"col\"",
                   "fields.csv: line 1: missing column \"length\""},
                  TableFormat::Csv}),
    [](const auto& info) { return testsupport::testName(info.param.title); });

}  // namespace
}  // namespace kit
