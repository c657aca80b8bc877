// scrkit fill as a whole: a small form, a script of keys on its standard input, and the
// records it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/definition_bytes.h"
#include "tests/support/key_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/small_disk.h"
#include "tests/support/terminal_session.h"

namespace {

using testsupport::BACKSPACE;
using testsupport::DOWN;
using testsupport::END;
using testsupport::ENTER;
using testsupport::ESC;
using testsupport::F1;
using testsupport::F10;
using testsupport::HOME;
using testsupport::INS;
using testsupport::LEFT;
using testsupport::readFileBytes;
using testsupport::RIGHT;
using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::SHIFT_TAB;
using testsupport::TAB;
using testsupport::UP;

const std::string CTRL_C = testsupport::ctrl('C');
using testsupport::UP;
using testsupport::writeFileBytes;

const std::string KEYS_ENDED = "scrkit: keys ended before the record was submitted\n";
const std::string KEYS_ENDED_UNWRITTEN =
    "scrkit: keys ended; the record on the form was not written\n";
// What the boxes say, on standard error when no terminal shows the form.
const std::string NAME_NEEDED = "scrkit: FORM: Name must be filled in.\n";
const std::string NOT_WRITTEN =
    "scrkit: FORM: The record was not written: No space left on device.\n";
// The character that a field refused, once per field and record.
std::string refused(std::string_view label, std::string_view character) {
    return "scrkit: FORM: " + std::string(label) + ": '" + std::string(character) +
           "' is not taken by this field\n";
}

// FORM.SCR and FORM.DEF: "Number" (numeric, necessary, 5 cells, default 42), "Name"
// (necessary, 8 cells) and "City" (8 cells, default Paris).
void writeForm(const std::filesystem::path& directory) {
    std::string screen = testsupport::filledScreen(' ', 0x17);
    testsupport::putText(screen, 2, 3, "Number : _____", 0x1F);
    testsupport::putText(screen, 3, 3, "Name   : ________", 0x1F);
    testsupport::putText(screen, 4, 3, "City   : ________", 0x1F);
    writeFileBytes(directory / "FORM.SCR", testsupport::imageFile(screen));
    writeFileBytes(
        directory / "FORM.DEF",
        testsupport::definitionBytes(
            {{2, 12, 5, -1, -1, "42"}, {3, 12, 8, 0, -1, ""}, {4, 12, 8, 0, 0, "Paris"}}));
}

std::string record(std::string_view number, std::string_view name, std::string_view city) {
    return "{\"Number\":\"" + std::string(number) + "\",\"Name\":\"" + std::string(name) +
           "\",\"City\":\"" + std::string(city) + "\"}\n";
}

class FillTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override { writeForm(scratch.path); }

    RunResult fill(const std::string& keys, std::vector<std::string> options = {}) {
        options.insert(options.begin(), "fill");
        options.push_back("FORM");
        return testsupport::runProgram({SCRKIT_PATH, options, keys, scratch.path});
    }
    std::string file(const std::string& name) {
        return readFileBytes(scratch.path / name).value_or("<missing>");
    }
};

struct ScriptCase {
    const char* title;
    std::string keys;
    std::string record;  // the one record written to standard output
    std::string err = "";
};

const ScriptCase SCRIPT_CASES[] = {
    {"defaults kept", TAB + "Ann" + F10, record("42", "Ann", "Paris")},
    {"typed over", HOME + "7" + TAB + "Ann" + TAB + HOME + "Lyon" + F10,
     record("72", "Ann", "Lyons")},
    {"insert mode", HOME + INS + "1" + TAB + "Ann" + F10, record("142", "Ann", "Paris")},
    {"numeric refuses a letter", END + "x9" + TAB + "Ann" + F10, record("429", "Ann", "Paris"),
     refused("Number", "x")},
    {"length limit", END + "12345" + TAB + "Ann Smith" + F10, record("42123", "Ann Smit", "Paris"),
     refused("Number", "4") + refused("Name", "h")},
    {"necessary then filled", F10 + "x" + "Ann" + F10, record("42", "Ann", "Paris"), NAME_NEEDED},
    {"shift tab back", TAB + "Ann" + SHIFT_TAB + END + "0" + F10, record("420", "Ann", "Paris")},
    {"up back, enter on last", ENTER + "Bo" + UP + BACKSPACE + ENTER + ENTER + ENTER,
     record("4", "Bo", "Paris")},
    {"no wrap past the first", SHIFT_TAB + END + "1" + TAB + "Ann" + F10,
     record("421", "Ann", "Paris")},
    {"escaped and converted", TAB + "\"\\\x82" + F10, record("42", "\\\"\\\\\xC3\xA9", "Paris")},
    {"blanks at the end dropped", TAB + "Ann  " + TAB + END + "  " + F10,
     record("42", "Ann", "Paris")},
    {"typing replaces a default", "7" + TAB + "Ann" + TAB + "Lyon" + F10,
     record("7", "Ann", "Lyon")},
    {"back into a field replaces", ENTER + "Bo" + UP + "8" + DOWN + "Al" + F10,
     record("8", "Al", "Paris")},
    {"shift tab back replaces", TAB + "Ann" + SHIFT_TAB + "5" + F10, record("5", "Ann", "Paris")},
    {"a key that stays keeps it typed",
     SHIFT_TAB + "7" + SHIFT_TAB + "8" + TAB + "Ann" + TAB + "Ly" + TAB + "on" + F10,
     record("78", "Ann", "Lyon")},
    {"an editing key keeps the text",
     TAB + "Ann" + SHIFT_TAB + "9" + TAB + TAB + LEFT + RIGHT + "ian" + F10,
     record("9", "Ann", "Parisian")},
    {"a refused character leaves it fresh", "x7" + TAB + "Ann" + F10, record("7", "Ann", "Paris"),
     refused("Number", "x")},
    {"a refused submit makes it fresh", "-" + TAB + "Ann" + F10 + "x" + "5" + F10,
     record("5", "Ann", "Paris"), "scrkit: FORM: Number must be a number.\n"},
    {"a refusal told once per field", END + "xy" + TAB + "Ann" + SHIFT_TAB + "z" + F10,
     record("42", "Ann", "Paris"), refused("Number", "x")},
    {"F1 tells the keys", F1 + "z" + TAB + "Ann" + F10, record("42", "Ann", "Paris"),
     "scrkit: FORM: Enter mode:\n"
     "scrkit: FORM: Tab, Down       the next field\n"
     "scrkit: FORM: Shift+Tab, Up   the field before\n"
     "scrkit: FORM: Enter           the next field; on the last, submit\n"
     "scrkit: FORM: F10             submit the record\n"
     "scrkit: FORM: Esc, Ctrl-C     cancel the record (asks when changed)\n"
     "scrkit: FORM: F7              Find: a query by example (needs -o FILE)\n"
     "scrkit: FORM: F4              pick a choice field's value (field table)\n"
     "scrkit: FORM: F5              the field as last submitted (field table)\n"
     "scrkit: FORM: F1              these keys\n"
     "scrkit: FORM: Left, Right     move in the field\n"
     "scrkit: FORM: Home, End       to its start, its end\n"
     "scrkit: FORM: Backspace, Del  delete a character\n"
     "scrkit: FORM: Ins, Ctrl-U     insert mode, empty the field\n"},
    {"ctrl-c asks as Esc does", TAB + "Ann" + CTRL_C + "n" + F10, record("42", "Ann", "Paris")},
};

TEST_F(FillTest, WritesTheRecordTheKeysMake) {
    for (const ScriptCase& c : SCRIPT_CASES) {
        SCOPED_TRACE(c.title);
        const RunResult result = fill(c.keys);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, c.record);
        EXPECT_EQ(result.exitStatus, 0);
    }
}

TEST_F(FillTest, RepeatsRecordsIntoFileUntilEscOnAnUnchangedForm) {
    const RunResult result =
        fill(TAB + "Ann" + F10 + TAB + "Bob" + F10 + TAB + "Cy" + ENTER + ENTER + ESC,
             {"--repeat", "-o", "out.jsonl"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "3 records written to out.jsonl\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(file("out.jsonl"), record("42", "Ann", "Paris") + record("42", "Bob", "Paris") +
                                     record("42", "Cy", "Paris"));
}

// With standard error closed the record file must not take its place: the count line
// would land in it.
TEST_F(FillTest, ClosedStandardErrorLeavesTheFileWhole) {
    for (const bool keysEndInABox : {false, true}) {
        SCOPED_TRACE(keysEndInABox ? "keys end in the discard box" : "Esc ends");
        std::filesystem::remove(scratch.path / "out.jsonl");
        testsupport::RunRequest request{
            SCRKIT_PATH,
            {"fill", "--repeat", "-o", "out.jsonl", "FORM"},
            TAB + "Ann" + F10 + (keysEndInABox ? TAB + "Bob" + ESC : ESC),
            scratch.path};
        request.closedDescriptors = {2};
        const RunResult result = testsupport::runProgram(request);
        EXPECT_EQ(result.exitStatus, keysEndInABox ? 1 : 0);
        EXPECT_EQ(file("out.jsonl"), record("42", "Ann", "Paris"));
    }
}

TEST_F(FillTest, WritesTheCsvHeaderOnlyIntoANewFile) {
    for (const char* name : {"Ann", "Bob, Jr"}) {
        const RunResult result = fill(TAB + name + F10, {"--csv", "-o", "out.csv"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
    }
    EXPECT_EQ(file("out.csv"), "Number,Name,City\r\n42,Ann,Paris\r\n42,\"Bob, Jr\",Paris\r\n");
}

TEST_F(FillTest, WritesTheCsvHeaderOnceOnStandardOutput) {
    const RunResult result =
        fill(TAB + "Ann" + F10 + TAB + "Bob" + F10 + ESC, {"--csv", "--repeat"});
    EXPECT_EQ(result.out, "Number,Name,City\r\n42,Ann,Paris\r\n42,Bob,Paris\r\n");
    EXPECT_EQ(result.err, "2 records written to standard output\n");
}

struct EndCase {
    const char* title;
    std::vector<std::string> options;
    std::string keys;
    int status;
    std::string err;
    std::string fileContent;  // of out.jsonl
};

const std::string ANN = record("42", "Ann", "Paris");

const EndCase END_CASES[] = {
    {"esc on the unchanged form", {}, ESC, 1, "", ""},
    {"esc on a changed form, Y", {}, TAB + "Ann" + ESC + "y", 1, "", ""},
    {"esc on a changed form, N, then submitted", {}, TAB + "Ann" + ESC + "n" + F10, 0, "", ANN},
    {"keys end before esc", {}, "", 1, "", ""},
    {"keys end mid-record", {}, TAB + "Ann", 1, KEYS_ENDED, ""},
    {"keys end in the discard box", {}, TAB + "Ann" + ESC, 1, KEYS_ENDED, ""},
    {"keys end in a message box, changed", {}, "1" + F10, 1, NAME_NEEDED + KEYS_ENDED, ""},
    {"keys end in a message box, unchanged",
     {"--repeat"},
     F10,
     0,
     NAME_NEEDED + "0 records written to out.jsonl\n",
     ""},
    {"a refused submit says why", {}, F10, 1, NAME_NEEDED, ""},
    {"ctrl-c on the unchanged form", {}, CTRL_C + TAB + "Ann" + F10, 1, "", ""},
    {"ctrl-c on a changed form, Y", {}, TAB + "Ann" + CTRL_C + "y", 1, "", ""},
    {"repeat, ctrl-c on a fresh form",
     {"--repeat"},
     TAB + "Ann" + F10 + CTRL_C + TAB + "Bob" + F10,
     0,
     "1 record written to out.jsonl\n",
     ANN},
    {"repeat, a record discarded",
     {"--repeat"},
     TAB + "Ann" + F10 + TAB + "Bob" + ESC + "Y" + ESC,
     0,
     "1 record written to out.jsonl\n",
     ANN},
    {"repeat, keys end mid-record",
     {"--repeat"},
     TAB + "Ann" + F10 + TAB + "B",
     1,
     "1 record written to out.jsonl\n" + KEYS_ENDED,
     ANN},
    {"repeat, keys end on a fresh form",
     {"--repeat"},
     TAB + "Ann" + F10,
     0,
     "1 record written to out.jsonl\n",
     ANN},
};

TEST_F(FillTest, EndsWithItsStatusKeepingOnlySubmittedRecords) {
    for (const EndCase& c : END_CASES) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(scratch.path / "out.jsonl");
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"-o", "out.jsonl"});
        const RunResult result = fill(c.keys, options);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_EQ(file("out.jsonl"), c.fileContent);
    }
}

TEST_F(FillTest, RefusesAnOutputFileItCannotOpenFirstOfAll) {
    std::filesystem::create_directory(scratch.path / "dir");
    const std::string keys = TAB + "Ann" + F10;
    EXPECT_EQ(fill(keys, {"-o", "dir"}).err, "scrkit: dir: Is a directory\n");
    const RunResult missing = fill(keys, {"-o", "no/out.jsonl"});
    EXPECT_EQ(missing.err, "scrkit: no/out.jsonl: No such file or directory\n");
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.out, "");
}

TEST_F(FillTest, RefusesAReadOnlyOutputFile) {
    const std::string keys = TAB + "Ann" + F10;
    writeFileBytes(scratch.path / "old.jsonl", ANN);
    ::chmod((scratch.path / "old.jsonl").c_str(), 0444);
    RunResult readOnly;
    if (::geteuid() == 0) {
        // The superuser writes read-only files: run scrkit as an ordinary user instead.
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
        ::chmod(scratch.path.c_str(), 0755);
        readOnly = testsupport::runProgram({"/usr/bin/setpriv",
                                            {"--reuid=65534", "--regid=65534", "--clear-groups",
                                             SCRKIT_PATH, "fill", "-o", "old.jsonl", "FORM"},
                                            keys,
                                            scratch.path});
    } else {
        readOnly = fill(keys, {"-o", "old.jsonl"});
    }
    EXPECT_EQ(readOnly.err, "scrkit: old.jsonl: Permission denied\n");
    EXPECT_EQ(readOnly.exitStatus, 1);
    EXPECT_EQ(file("old.jsonl"), ANN);
}

struct KindCase {
    const char* title;
    const char* name;    // of the -o file
    std::string before;  // its bytes before the run
    bool csv;
    std::string err;  // "" when the record is appended
};

const std::string CSV_HEADER = "Number,Name,City\r\n";

const KindCase KIND_CASES[] = {
    {"JSON Lines of this form", "old.jsonl", ANN, false, ""},
    {"CSV of this form", "old.csv", CSV_HEADER + "42,Bob,Paris\r\n", true, ""},
    {"JSON Lines of another form", "old.jsonl",
     ANN + "{\"Number\":\"1\",\"ZIP\":\"2\",\"City\":\"3\"}\n", false,
     "scrkit: old.jsonl: its last record is not this form's (first difference: \"Name\")\n"},
    {"CSV of another form", "old.csv", "Number,Name,City,ZIP\r\n1,2,3,4\r\n", true,
     "scrkit: old.csv: its header is not this form's (first difference: \"ZIP\")\n"},
    {"CSV into JSON Lines", "old.jsonl", ANN, true,
     "scrkit: old.jsonl: its header is not this form's (first difference: \"Number\")\n"},
    {"JSON Lines into CSV", "old.csv", CSV_HEADER, false,
     "scrkit: old.csv: its last record is not this form's (first difference: \"Number\")\n"},
    {"JSON Lines cut short", "old.jsonl", ANN + "{\"Number\":\"42\",\"Na", false,
     "scrkit: old.jsonl: its last line has no line end (it was cut short)\n"},
    {"CSV cut short", "old.csv", CSV_HEADER + "42,Bob", true,
     "scrkit: old.csv: its last line has no line end (it was cut short)\n"},
};

// An existing output file is read back before the form is shown: records go only where the
// same form's records in the same format are, and a refused file is left as it was.
TEST_F(FillTest, AppendsOnlyToAnOutputFileOfTheSameKind) {
    for (const KindCase& c : KIND_CASES) {
        SCOPED_TRACE(c.title);
        writeFileBytes(scratch.path / c.name, c.before);
        std::vector<std::string> options = {"-o", c.name};
        if (c.csv) options.push_back("--csv");
        // A name ending in .csv alone asks for CSV.
        if (!c.csv && std::string_view(c.name).ends_with(".csv"))
            options.push_back("--format=jsonl");
        const RunResult result = fill(TAB + "Ann" + F10, options);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitStatus, c.err.empty() ? 0 : 1);
        const std::string appended = c.csv ? "42,Ann,Paris\r\n" : ANN;
        EXPECT_EQ(file(c.name), c.err.empty() ? c.before + appended : c.before);
    }
}

// A form of one field: a record of it with the field left empty is still one CSV record.
TEST_F(FillTest, WritesAnEmptyOneFieldRecordAsOneCsvRecord) {
    std::string screen = testsupport::filledScreen(' ', 0x17);
    testsupport::putText(screen, 2, 3, "Name   : ________", 0x1F);
    writeFileBytes(scratch.path / "ONE.SCR", testsupport::imageFile(screen));
    writeFileBytes(scratch.path / "ONE.DEF", testsupport::definitionBytes({{2, 12, 8, 0, 0, ""}}));
    const RunResult result = testsupport::runProgram(
        {SCRKIT_PATH, {"fill", "--csv", "--repeat", "ONE"}, F10 + F10 + ESC, scratch.path});
    EXPECT_EQ(result.out, "Name\r\n\"\"\r\n\"\"\r\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// One scrkit fill --repeat -o FILE of a stress run, its keys from a pipe.
struct Writer {
    char letter;      // the first letter of each name it types
    std::string err;  // path of the file of its standard error
    pid_t pid = -1;
    int keys = -1;  // the pipe to its standard input
    bool killed = false;
};

void startWriter(Writer& writer, const std::vector<std::string>& arguments) {
    int keyPipe[2];
    if (::pipe2(keyPipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, keyPipe[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, writer.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The test ignores SIGPIPE (a writer that ends early must not end it); the writer not.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SCRKIT_PATH));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&writer.pid, SCRKIT_PATH, &actions, &attributes, argv.data(), environ) != 0) {
        writer.pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(keyPipe[0]);
    writer.keys = keyPipe[1];
}

// Waits, at most two seconds, until the writer has the file open.
void waitUntilOpen(const Writer& writer, const std::string& path) {
    const std::filesystem::path descriptors = "/proc/" + std::to_string(writer.pid) + "/fd";
    for (int tick = 0; tick < 2000; ++tick) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
            if (std::filesystem::read_symlink(entry.path(), error) == path) return;
        }
        ::usleep(1000);
    }
}

// Waits for the writer to end, at most ten seconds; then it is killed.
bool waitForWriter(const Writer& writer) {
    int status = 0;
    for (int tick = 0; tick < 1000; ++tick) {
        if (::waitpid(writer.pid, &status, WNOHANG) == writer.pid) return true;
        ::usleep(10000);
    }
    ::kill(writer.pid, SIGKILL);
    ::waitpid(writer.pid, &status, 0);
    return false;
}

// What is wrong with the file the writers shared: "" when it holds whole records only, the
// CSV header once at the top, and as many records of each writer that ended by itself as
// it counted.
std::string sharedFileFault(const std::string& bytes, bool csv,
                            const std::vector<Writer>& writers) {
    if (bytes.find('\0') != std::string::npos) return "a NUL byte";
    if (!bytes.empty() && bytes.back() != '\n') return "no line end at the end";
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::string head = csv ? "42," : "{\"Number\":\"42\",\"Name\":\"";
    const std::string tail = csv ? ",Paris\r" : "\",\"City\":\"Paris\"}";
    std::map<char, int> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (csv && i == 0) {
            if (line + "\n" != CSV_HEADER) return "no header at the top";
            continue;
        }
        const bool whole =
            line.size() > head.size() + tail.size() && line.compare(0, head.size(), head) == 0 &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
            line.find_first_of(csv ? ",\"" : "\",", head.size()) == line.size() - tail.size();
        if (!whole) return "not a whole record: " + line;
        ++found[line[head.size()]];
    }
    for (const Writer& writer : writers) {
        if (writer.killed) continue;
        // The count line ("N records written to FILE") follows the reasons the writer gave.
        const std::string err = readFileBytes(writer.err).value_or("");
        const std::size_t countAt = err.rfind(" written to ");
        const std::size_t lineStart =
            countAt == std::string::npos ? 0 : err.rfind('\n', countAt) + 1;
        const int counted = std::atoi(err.c_str() + lineStart);
        if (countAt == std::string::npos || counted != found[writer.letter]) {
            return std::string("writer ") + writer.letter + " counted " + std::to_string(counted) +
                   ", the file holds " + std::to_string(found[writer.letter]);
        }
    }
    return {};
}

// Two writers append to one file on a small tmpfs that fills up under them, one of them
// killed soon after it is full in every other run: the file holds only whole records, none lost
// that a writer counted, and the CSV header once.
TEST_F(FillTest, TwoWritersOnAFullDiskLeaveEveryRecordWhole) {
    constexpr int RUNS = 6;
    constexpr int RECORDS = 300;
    ::signal(SIGPIPE, SIG_IGN);
    for (int run = 0; run < RUNS; ++run) {
        const bool csv = run / 2 % 2 == 1;
        const bool killOne = run % 2 == 1;
        SCOPED_TRACE(std::string(csv ? "CSV" : "JSON Lines") + (killOne ? ", one killed" : ""));
        const testsupport::SmallDisk disk("8k");
        if (disk.mountError != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.mountError);
        }
        const std::string out = disk.path + (csv ? "/out.csv" : "/out.jsonl");
        std::vector<std::string> arguments = {"fill", "--repeat", "-o", out};
        if (csv) arguments.push_back("--csv");
        arguments.push_back((scratch.path / "FORM").string());

        std::vector<Writer> writers;
        for (const char letter : {'A', 'B'}) {
            writers.push_back({letter, (scratch.path / std::string(1, letter)).string() + ".err"});
            startWriter(writers.back(), arguments);
            ASSERT_GT(writers.back().pid, 0);
        }
        // Both have the file open, while it is new, before either takes a key.
        for (Writer& writer : writers) {
            waitUntilOpen(writer, out);
        }
        for (Writer& writer : writers) {
            std::string keys;
            for (int i = 1; i <= RECORDS; ++i)
                keys += TAB + writer.letter + " " + std::to_string(i) + F10;
            EXPECT_EQ(::write(writer.keys, keys.data(), keys.size()),
                      static_cast<ssize_t>(keys.size()));
            EXPECT_EQ(::write(writer.keys, ESC.data(), ESC.size()), 1);
            ::close(writer.keys);
        }
        if (killOne) {
            // Once the disk is full the appends fail: the kill falls among them.
            for (int tick = 0; tick < 2000 && testsupport::freeBlocks(disk.path) > 0; ++tick) {
                ::usleep(1000);
            }
            ::usleep(static_cast<useconds_t>(1000 * run));
            Writer& victim = writers[static_cast<std::size_t>(run / 2 % 2)];
            victim.killed = ::kill(victim.pid, SIGKILL) == 0;
        }
        for (const Writer& writer : writers) EXPECT_TRUE(waitForWriter(writer));
        EXPECT_EQ(sharedFileFault(readFileBytes(out).value_or(""), csv, writers), "");
    }
}

// /dev/full takes no byte: the box tells why, and the record stays on the form (still
// changed, so Esc asks and the end of the keys is an error).
TEST_F(FillTest, KeepsTheRecordOnTheFormWhenTheAppendFails) {
    const RunResult result = fill(TAB + "Ann" + F10 + "x" + ESC + "n", {"-o", "/dev/full"});
    EXPECT_EQ(result.err, NOT_WRITTEN + KEYS_ENDED_UNWRITTEN);
    EXPECT_EQ(result.exitStatus, 1);
}

// Without -o the records leave by standard output as they are submitted: a write that
// fails keeps the record on the form, as a failed append to FILE does.
TEST_F(FillTest, KeepsTheRecordOnTheFormWhenStandardOutputFails) {
    testsupport::RunRequest request{SCRKIT_PATH, {"fill", "FORM"}, TAB + "Ann" + F10, scratch.path};
    request.outputFile = "/dev/full";
    const RunResult result = testsupport::runProgram(request);
    EXPECT_EQ(result.err, NOT_WRITTEN + KEYS_ENDED_UNWRITTEN);
    EXPECT_EQ(result.exitStatus, 1);
}

// Standard output a file cut back after a failed write (too large for the file-size limit):
// the next record follows the last whole one, with no gap where the failed one began.
TEST_F(FillTest, NextRecordOnStandardOutputFollowsTheCutBack) {
    const std::string first = ANN;
    const std::string last = record("42", "Bo", "");
    testsupport::RunRequest request{SCRKIT_PATH,
                                    {"fill", "--repeat", "FORM"},
                                    TAB + "Ann" + F10 + TAB + "Ann Smit" + F10 + "x" + ESC + "y" +
                                        TAB + "Bo" + TAB + "\x15" + F10 + ESC,
                                    scratch.path};
    request.outputFile = (scratch.path / "records.jsonl").string();
    request.fileSizeLimit = static_cast<long>(first.size() + last.size());
    const RunResult result = testsupport::runProgram(request);
    EXPECT_EQ(result.err,
              "scrkit: FORM: The record was not written: File too large.\n"
              "2 records written to standard output\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(file("records.jsonl"), first + last);
}

// A form without fields has nothing to fill in: refused before anything is shown or made.
TEST_F(FillTest, RefusesAFormWithoutFields) {
    std::filesystem::remove(scratch.path / "FORM.DEF");
    const RunResult result = fill(TAB + "Ann" + F10, {"-o", "out.jsonl"});
    EXPECT_EQ(result.err, "scrkit: FORM: the form has no fields; mark some with kovrix\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "out.jsonl"));
}

// A default the field would refuse as typed text starts it empty, said once before the form;
// a default only too long is cut to the field, as before.
TEST_F(FillTest, StartsAFieldEmptyWhoseDefaultItWouldRefuse) {
    writeFileBytes(scratch.path / "FORM.DEF",
                   testsupport::definitionBytes({{2, 12, 5, -1, -1, "ABCDEFGH"},
                                                 {3, 12, 8, 0, -1, "An\x01n"},
                                                 {4, 12, 8, 0, 0, "Paris, France"}}));
    const RunResult result = fill(F10 + "x" + "7" + TAB + "Ann" + F10);
    EXPECT_EQ(result.err,
              "scrkit: FORM: Number: default value \"ABCDEFGH\" of a numeric field is not a "
              "number; the field starts empty\n"
              "scrkit: FORM: Name: default value holds the control code 01h, which the field "
              "does not take; the field starts empty\n"
              "scrkit: FORM: Number must be filled in.\n");
    EXPECT_EQ(result.out, record("7", "Ann", "Paris, F"));
}

TEST_F(FillTest, ExplainsItselfAndRefusesBadUsage) {
    const RunResult help = testsupport::runProgram({SCRKIT_PATH, {"fill", "--help"}, "", {}});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Usage: scrkit fill"), std::string::npos);
    const RunResult none = testsupport::runProgram({SCRKIT_PATH, {"fill"}, "", scratch.path});
    EXPECT_EQ(none.exitStatus, 2);
    const RunResult unknown = fill("", {"--cvs"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.err.find("unknown option --cvs"), std::string::npos);
}

TEST_F(FillTest, HelpSaysTypingReplacesAndNamesTheKeys) {
    const RunResult help = testsupport::runProgram({SCRKIT_PATH, {"fill", "--help"}, "", {}});
    for (const char* words : {"Typing\nreplaces a field's text until an editing key is pressed",
                              "Esc or Ctrl-C cancels it", "F1 shows the keys"}) {
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    }
}

// libvterm's numbers for the cursor shapes.
constexpr int BLOCK_CURSOR = 1;
constexpr int UNDERLINE_CURSOR = 2;

// The cursor stands at the edit position in the line editor's shapes: overwrite as locate
// gives it (an underline), insert from scan line 4 (a block); a full field keeps it on its
// last cell.
TEST_F(FillTest, ShowsEditPositionInLineEditorsCursorShapes) {
    if (!testsupport::terminalSessionsAvailable()) GTEST_SKIP() << "built without libvterm";
    testsupport::TerminalSession session;
    testsupport::startSession(session, {SCRKIT_PATH, {"fill", "FORM"}, scratch.path});
    ASSERT_TRUE(testsupport::waitForText(session, 2, 3, "Number : 42___"))
        << testsupport::shownRow(session, 2);
    const auto cursorIs = [&session](int row, int col, int shape) {
        return testsupport::waitUntil(session, [&] {
            const testsupport::ShownCursor cursor = testsupport::shownCursor(session);
            return session.cursorVisible && cursor.row == row && cursor.col == col &&
                   session.cursorShape == shape;
        });
    };
    EXPECT_TRUE(cursorIs(2, 14, UNDERLINE_CURSOR));
    testsupport::typeKeys(session, "\x1b[2~");  // Ins
    EXPECT_TRUE(cursorIs(2, 14, BLOCK_CURSOR));
    testsupport::typeKeys(session, "\x1b[D\x1b[D9");  // Left, Left, 9
    EXPECT_TRUE(cursorIs(2, 13, BLOCK_CURSOR));
    testsupport::typeKeys(session, "\x1b[2~\x1b[F77");  // Ins, End, 77: the field is full
    EXPECT_TRUE(cursorIs(2, 16, UNDERLINE_CURSOR));
    EXPECT_TRUE(testsupport::waitForText(session, 2, 12, "94277"));
    testsupport::typeKeys(session, "\tAnn\r\r");
    EXPECT_EQ(testsupport::waitForExit(session), 0);
}

}  // namespace
