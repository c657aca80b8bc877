// Both programs given bad files and bad names through pipes: each stops with its report and
// exit status 1, does not hang, and leaves every file in its directory as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/failure_report.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/test_names.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::directoryContents;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::writeFileBytes;

// Keys that designate a field at row 1, column 1 and end the session: a run that got past
// loading would write a definitions file.
const std::string FIELD_AND_ESC = std::string("\0!\r\ryn\x1b", 7);

std::string header(unsigned length) {
    return std::string("\xFD\x00\xB8\x00\x00", 5) + static_cast<char>(length & 0xFF) +
           static_cast<char>(length >> 8);
}

std::string soundImage() {
    return testsupport::imageFile(testsupport::filledScreen('.', 0x1E));
}

std::string soundDump() {
    return testsupport::filledScreen('#', 0x4F);
}

using testsupport::isReport;
using testsupport::PrintTo;

// A program, the scratch directory prepared for it, and how it is started.
struct BadFileCase {
    std::string title;
    const char* program;  // KOVRIX_PATH or TRELLAMO_PATH
    std::function<void(const fs::path&)> setUp;
    std::vector<std::string> arguments;
    std::string input;
    std::string message;
};

std::function<void(const fs::path&)> files(std::vector<std::pair<std::string, std::string>> all) {
    return [all](const fs::path& root) {
        for (const auto& [name, bytes] : all) writeFileBytes(root / name, bytes);
    };
}

std::function<void(const fs::path&)> fifo(std::string name) {
    return [name](const fs::path& root) { ASSERT_EQ(::mkfifo((root / name).c_str(), 0600), 0); };
}

std::function<void(const fs::path&)> directory(std::string name) {
    return [name](const fs::path& root) { fs::create_directory(root / name); };
}

// Bad screen images for the designer.
std::vector<BadFileCase> imageCases() {
    const std::string image = soundImage();
    return {
        {"an empty image",
         KOVRIX_PATH,
         files({{"BAD.SCR", ""}}),
         {"BAD"},
         FIELD_AND_ESC,
         "Bad file mode"},
        {"an image of 6 bytes",
         KOVRIX_PATH,
         files({{"BAD.SCR", header(4000).substr(0, 6)}}),
         {"BAD"},
         FIELD_AND_ESC,
         "Bad file mode"},
        {"an image of its header only",
         KOVRIX_PATH,
         files({{"BAD.SCR", header(4000)}}),
         {"BAD"},
         FIELD_AND_ESC,
         "Bad file mode"},
        {"length past display memory",
         KOVRIX_PATH,
         files({{"BAD.SCR", header(0xFFFF) + image.substr(7) + std::string(70000, 'x')}}),
         {"BAD"},
         FIELD_AND_ESC,
         "Bad file mode"},
        {"four pages, fewer bytes",
         KOVRIX_PATH,
         files({{"BAD.SCR", header(0x4000) + image.substr(7)}}),
         {"BAD"},
         FIELD_AND_ESC,
         "Bad file mode"},
        {"image that is a directory",
         KOVRIX_PATH,
         directory("BAD.SCR"),
         {"BAD"},
         FIELD_AND_ESC,
         "Path/File access error"},
        {"a typed name of a directory",
         KOVRIX_PATH,
         directory("BAD.SCR"),
         {},
         "bad\r" + FIELD_AND_ESC,
         "Path/File access error"},
        {"an image that is a FIFO",
         KOVRIX_PATH,
         fifo("BAD.SCR"),
         {"BAD"},
         FIELD_AND_ESC,
         "Path/File access error"},
        {"a typed name of a FIFO",
         KOVRIX_PATH,
         fifo("BAD.SCR"),
         {},
         "bad.scr\r" + FIELD_AND_ESC,
         "Path/File access error"},
        {"converter's image is a FIFO",
         TRELLAMO_PATH,
         [](const fs::path& root) {
             writeFileBytes(root / "DUMP.DMP", soundDump());
             fifo("DUMP.SCR")(root);
         },
         {"DUMP.DMP"},
         "",
         "Path/File access error"},
        {"definitions are a directory",
         KOVRIX_PATH,
         [image](const fs::path& root) {
             writeFileBytes(root / "TEST.SCR", image);
             fs::create_directory(root / "TEST.DEF");
         },
         {"TEST"},
         FIELD_AND_ESC,
         "Path/File access error"},
        {"definitions are a FIFO",
         KOVRIX_PATH,
         [image](const fs::path& root) {
             writeFileBytes(root / "TEST.SCR", image);
             fifo("TEST.DEF")(root);
         },
         {"TEST"},
         FIELD_AND_ESC,
         "Path/File access error"},
    };
}

// Every character a DOS name may not hold, in a name that names an existing sound file: the
// name is refused before any file is looked at.
std::vector<BadFileCase> nameCases() {
    const std::vector<std::pair<const char*, std::string>> forbidden = {
        {"byte 01", "\x01"}, {"byte 1F", "\x1F"}, {"byte 7F", "\x7F"}, {"byte 80", "\x80"},
        {"byte E9", "\xE9"}, {"byte FF", "\xFF"}, {"asterisk", "*"},   {"query", "?"},
        {"quote", "\""},     {"plus", "+"},       {"comma", ","},      {"semicolon", ";"},
        {"less than", "<"},  {"equals", "="},     {"more than", ">"},  {"lbracket", "["},
        {"rbracket", "]"},   {"bar", "|"},        {"AB colon", ":"},
    };
    std::vector<BadFileCase> cases;
    for (const auto& [what, c] : forbidden) {
        const std::string name = "AB" + c + "C";
        cases.push_back({std::string("kovrix argument ") + what,
                         KOVRIX_PATH,
                         files({{name + ".SCR", soundImage()}, {"AB.SCR", soundImage()}}),
                         {name},
                         FIELD_AND_ESC,
                         "Bad file name"});
        if (c != "*" && c != "?") {  // the converter's own tests take the wildcards
            cases.push_back({std::string("trellamo argument ") + what,
                             TRELLAMO_PATH,
                             files({{name + ".DMP", soundDump()}, {name + ".SCR", "old image"}}),
                             {name + ".DMP"},
                             "",
                             "Bad file name"});
        }
        // A typed comma or double quote is read as a separator or quote, not as part of
        // the name; the line editor takes control bytes as keys.
        if (c == "," || c == "\"" || static_cast<unsigned char>(c[0]) < 32) continue;
        cases.push_back({std::string("kovrix typed name ") + what,
                         KOVRIX_PATH,
                         files({{name + ".SCR", soundImage()}}),
                         {},
                         name + "\r" + FIELD_AND_ESC,
                         "Bad file name"});
    }
    cases.push_back({"a colon not after a letter",
                     KOVRIX_PATH,
                     files({{"1:X.SCR", soundImage()}}),
                     {"1:X"},
                     FIELD_AND_ESC,
                     "Bad file name"});
    // Both keep the DOS rules in every part of the path, where scrkit takes any name.
    const std::string utf8Directory = "M\xC3\xBCller";
    const auto inDirectory = [utf8Directory](std::string name, std::string bytes) {
        return [=](const fs::path& root) {
            fs::create_directory(root / utf8Directory);
            writeFileBytes(root / utf8Directory / name, bytes);
        };
    };
    cases.push_back({"kovrix UTF-8 directory",
                     KOVRIX_PATH,
                     inDirectory("FORM.SCR", soundImage()),
                     {utf8Directory + "/FORM"},
                     FIELD_AND_ESC,
                     "Bad file name"});
    cases.push_back({"trellamo UTF-8 directory",
                     TRELLAMO_PATH,
                     inDirectory("FORM.DMP", soundDump()),
                     {utf8Directory + "\\FORM.DMP"},
                     "",
                     "Bad file name"});
    // A colon after a drive letter is allowed in a name, but this system has no drives.
    cases.push_back({"a drive letter finds no file",
                     KOVRIX_PATH,
                     files({{"C:X.SCR", soundImage()}}),
                     {"C:X"},
                     FIELD_AND_ESC,
                     "File not found"});
    return cases;
}

class BadFiles : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFiles, StopsCleanly) {
    const BadFileCase& c = GetParam();
    ScratchDirectory scratch;
    c.setUp(scratch.path);
    const auto before = directoryContents(scratch.path);

    const RunResult run =
        testsupport::runProgram({c.program, c.arguments, c.input, scratch.path, 5s});

    ASSERT_FALSE(run.timedOut) << "the program hung";
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 1);
    const bool designer = std::string(c.program) == KOVRIX_PATH;
    EXPECT_TRUE(isReport(run.err, c.message, designer ? "KOVRIX  " : "TRELLAMO"));
    EXPECT_EQ(directoryContents(scratch.path), before);
}

INSTANTIATE_TEST_SUITE_P(Images, BadFiles, ::testing::ValuesIn(imageCases()),
                         testsupport::NameFromTitle());
INSTANTIATE_TEST_SUITE_P(Names, BadFiles, ::testing::ValuesIn(nameCases()),
                         testsupport::NameFromTitle());

// An image whose length word fills all four display pages is not refused: the pages the
// designer works on are its own again, and the session gives the usual record.
TEST(BadFilesBoundary, ImageFillingFourPagesGivesSoundSession) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path / "BIG.SCR", header(0x4000) + std::string(0x4000, '\x71'));

    const RunResult run = testsupport::runProgram(
        {KOVRIX_PATH, {"BIG"}, std::string("\0!\0M\rAB\rny\x1b", 11), scratch.path, 5s});

    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::string record(
        "\x01\x00\x01\x00\x02\x00\xFF\xFF\x00\x00"
        "AB",
        12);
    record.resize(90, ' ');
    EXPECT_EQ(testsupport::readFileBytes(scratch.path / "BIG.DEF"), record);
}

}  // namespace
