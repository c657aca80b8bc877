/*
 * Checks name resolution, opening and errno mapping against real directory entries. The fixture
 * fills a scratch directory with files, directories, a FIFO, a socket and a dangling link, and
 * makes it current, so that the tables can use short relative names. Most tests walk a table of
 * cases and compare the failure number first, then the path where success is expected. Base names,
 * device names and the errno table need no files and run without the fixture.
 */
#include "console/dos_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/failure_stop.h"
#include "tests/support/scratch_directory.h"

namespace console {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the content is in the file when
// this returns.
void makeFile(const std::string& path, const std::string& content = "x") {
    std::ofstream(path, std::ios::binary) << content;
}

// A scratch directory made current for the test, holding entries of every kind.
class DosNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change, since TearDown has to return to it.
        previous = fs::current_path();
        fs::current_path(scratch.path);

        makeFile("menu.scr", "menu");
        // These two names differ only in case, so the fixture needs a case-sensitive file system;
        // on another one the second would overwrite the first.
        makeFile("EXACT.SCR");
        makeFile("Exact.scr");
        fs::create_directory("old.v1");
        makeFile("old.v1/Menu");
        makeFile("plain");
        fs::create_directory("Screens");
        makeFile("Screens/form.scr");
        fs::create_directory("dir.scr");
        // An ASSERT that fails here ends SetUp and the test body is not run, but TearDown still
        // is.
        ASSERT_EQ(::mkfifo("pipe.scr", 0644), 0);
        // gone.scr is never created, so the link leads nowhere: the entry is there for lstat but
        // not for stat.
        fs::create_symlink("gone.scr", "dangling.scr");

        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The relative name works because the scratch directory is already current, and it keeps
        // within the small fixed size of sun_path however long the scratch path is. bind then
        // creates the socket's entry.
        std::strcpy(address.sun_path, "sock.scr");
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    void TearDown() override {
        ::close(socketFd);
        // Leaves the scratch directory before the fixture's members, scratch among them, are
        // destroyed.
        fs::current_path(previous);
    }

    testsupport::ScratchDirectory scratch;
    fs::path previous;
    // Stays -1 when SetUp stops before the socket is made; close then merely fails.
    int socketFd = -1;
};

// One row of a resolution table: the name and use that go in, the failure and path that must come
// out.
struct NameCase {
    std::string name;
    FileUse use;
    int failure;
    std::string path;  // expected when failure is 0
};

TEST_F(DosNamesTest, ResolvesNamesAsDosDoes) {
    // 100 characters are far beyond a DOS name but within the system's limit for one part, so the
    // name is taken uncut. 300 are over that limit: lstat fails with ENAMETOOLONG, which maps to
    // BAD_FILE_NAME.
    const std::string longPart(100, 'L');
    const std::string tooLongPart(300, 'L');
    const NameCase cases[] = {
        // Case-insensitive: the same name first, else the entry differing only in case.
        {"MENU.SCR", FileUse::Read, 0, "menu.scr"},
        {"menu.scr", FileUse::Read, 0, "menu.scr"},
        {"EXACT.SCR", FileUse::Read, 0, "EXACT.SCR"},
        {"Exact.scr", FileUse::Read, 0, "Exact.scr"},
        {"exact.SCR", FileUse::Read, 0, "EXACT.SCR"},
        {"MENU.SCR", FileUse::Write, 0, "menu.scr"},
        // Both separators, dots in directory names, "." and "..", doubled separators.
        {"OLD.V1\\MENU", FileUse::Read, 0, "old.v1/Menu"},
        {"PLAIN.", FileUse::Read, 0, "plain"},
        {"OLD.V1.\\MENU.", FileUse::Read, 0, "old.v1/Menu"},
        {"NEW.", FileUse::Write, 0, "NEW"},
        {"old.v1/menu", FileUse::Read, 0, "old.v1/Menu"},
        {"SCREENS\\..\\MENU.SCR", FileUse::Read, 0, "Screens/../menu.scr"},
        {".\\SCREENS\\\\FORM.SCR", FileUse::Read, 0, "./Screens/form.scr"},
        // A new file is created under the name as given, in the directory found.
        {"NEW.SCR", FileUse::Write, 0, "NEW.SCR"},
        {"screens\\New.Scr", FileUse::Write, 0, "Screens/New.Scr"},
        {longPart, FileUse::Write, 0, longPart},
        {"DANGLING.SCR", FileUse::Write, 0, "dangling.scr"},
        // Missing files and directories.
        {"NOPE.SCR", FileUse::Read, FILE_NOT_FOUND, ""},
        {"DANGLING.SCR", FileUse::Read, FILE_NOT_FOUND, ""},
        {"NODIR\\MENU.SCR", FileUse::Read, PATH_NOT_FOUND, ""},
        {"NODIR\\NEW.SCR", FileUse::Write, PATH_NOT_FOUND, ""},
        {"MENU.SCR\\X", FileUse::Read, PATH_NOT_FOUND, ""},
        {tooLongPart, FileUse::Read, BAD_FILE_NAME, ""},
        // Only regular files are read or replaced.
        {"DIR.SCR", FileUse::Read, PATH_FILE_ACCESS_ERROR, ""},
        {"DIR.SCR\\", FileUse::Read, PATH_FILE_ACCESS_ERROR, ""},
        {"SCREENS", FileUse::Write, PATH_FILE_ACCESS_ERROR, ""},
        {"..", FileUse::Record, PATH_FILE_ACCESS_ERROR, ""},
        {"PIPE.SCR", FileUse::Read, PATH_FILE_ACCESS_ERROR, ""},
        {"PIPE.SCR", FileUse::Write, PATH_FILE_ACCESS_ERROR, ""},
        {"SOCK.SCR", FileUse::Read, PATH_FILE_ACCESS_ERROR, ""},
        {"/dev/null", FileUse::Read, PATH_FILE_ACCESS_ERROR, ""},
        // A drive letter names a drive this system does not have.
        {"C:MENU.SCR", FileUse::Read, FILE_NOT_FOUND, ""},
        {"c:\\MENU.SCR", FileUse::Write, TOO_MANY_FILES, ""},
        {"C:\\MENU.DEF", FileUse::Record, PATH_FILE_ACCESS_ERROR, ""},
        // The empty name and the characters DOS refuses, in any part of the path.
        {"", FileUse::Read, BAD_FILE_NAME_OR_NUMBER, ""},
        {"", FileUse::Write, BAD_FILE_NAME_OR_NUMBER, ""},
        {"ME*NU.SCR", FileUse::Read, BAD_FILE_NAME, ""},
        {"MENU?.SCR", FileUse::Write, BAD_FILE_NAME, ""},
        {"A\"B", FileUse::Read, BAD_FILE_NAME, ""},
        {"A+B", FileUse::Read, BAD_FILE_NAME, ""},
        {"A,B", FileUse::Read, BAD_FILE_NAME, ""},
        {"A;B", FileUse::Read, BAD_FILE_NAME, ""},
        {"A<B", FileUse::Read, BAD_FILE_NAME, ""},
        {"A=B", FileUse::Read, BAD_FILE_NAME, ""},
        {"A>B", FileUse::Read, BAD_FILE_NAME, ""},
        {"A[B]", FileUse::Read, BAD_FILE_NAME, ""},
        {"A|B", FileUse::Read, BAD_FILE_NAME, ""},
        {"AB:", FileUse::Write, BAD_FILE_NAME, ""},
        {"1:MENU", FileUse::Read, BAD_FILE_NAME, ""},
        {"KYBD:", FileUse::Read, BAD_FILE_NAME, ""},
        {"A\x1F"
         "B",
         FileUse::Read, BAD_FILE_NAME, ""},
        {"A\x7F"
         "B",
         FileUse::Read, BAD_FILE_NAME, ""},
        {"CAF\xC3\x89", FileUse::Write, BAD_FILE_NAME, ""},
        {"OLD*\\MENU", FileUse::Read, BAD_FILE_NAME, ""},
    };
    // Resolving creates nothing, so the Write cases leave the directory as it was and the order of
    // the rows does not matter.
    for (const NameCase& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\" use " + std::to_string(static_cast<int>(c.use)));
        const ResolvedName resolved = resolveDosName(c.name, c.use);
        EXPECT_EQ(resolved.failure, c.failure);
        // On failure the path is not compared; the empty paths in the table are only fillers.
        if (c.failure == 0) {
            EXPECT_EQ(resolved.path, c.path);
        }
    }
}

// System names: every byte the system takes, "\\" still a separator, ASCII case folded only.
TEST_F(DosNamesTest, SystemNamesTakeWhatTheSystemTakes) {
    // The bytes C3 BC are a small u with umlaut in UTF-8, and C3 9C is its capital. Only A to Z
    // are folded, so the spelling with C3 9C finds no directory and gives PATH_NOT_FOUND.
    fs::create_directory("M\xC3\xBCller");
    makeFile("M\xC3\xBCller/FORM.SCR");
    makeFile("a+b;c=d");
    // With a colon in second place this looks like a drive letter to the DOS rules, but is a plain
    // file name under the system rules.
    makeFile("C:x");
    makeFile("caf\xC3\xA9");
    const NameCase cases[] = {
        {"M\xC3\xBCller/FORM.SCR", FileUse::Read, 0, "M\xC3\xBCller/FORM.SCR"},
        {"m\xC3\xBCller\\form.scr", FileUse::Read, 0, "M\xC3\xBCller/FORM.SCR"},
        {"M\xC3\x9CLLER/FORM.SCR", FileUse::Read, PATH_NOT_FOUND, ""},
        {"CAF\xC3\xA9", FileUse::Read, 0, "caf\xC3\xA9"},
        {"CAF\xC3\x89", FileUse::Read, FILE_NOT_FOUND, ""},
        {"A+B;C=D", FileUse::Read, 0, "a+b;c=d"},
        {"c:X", FileUse::Read, 0, "C:x"},
        {"M\xC3\xBCller/x*?.DEF", FileUse::Record, 0, "M\xC3\xBCller/x*?.DEF"},
        {"A\x01", FileUse::Read, FILE_NOT_FOUND, ""},
        // "PLAIN." is a name of its own, not DOS's PLAIN.
        {"PLAIN.", FileUse::Read, FILE_NOT_FOUND, ""},
        {"MENU.SCR", FileUse::Read, 0, "menu.scr"},
        {"DIR.SCR", FileUse::Read, PATH_FILE_ACCESS_ERROR, ""},
        {std::string(300, 'L'), FileUse::Read, BAD_FILE_NAME, ""},
        {"", FileUse::Read, BAD_FILE_NAME_OR_NUMBER, ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        const ResolvedName resolved = resolveDosName(c.name, c.use, NameRules::System);
        EXPECT_EQ(resolved.failure, c.failure);
        if (c.failure == 0) {
            EXPECT_EQ(resolved.path, c.path);
        }
        // The same names stay refused by the DOS rules.
        if (c.name.find_first_of("+;\x01\xC3") != std::string::npos) {
            // Only names holding one of these bytes are tried again. The colon is left out on
            // purpose of the check: "c:X" is refused by the DOS rules too, but as a missing drive
            // with FILE_NOT_FOUND, not as a bad name.
            EXPECT_EQ(resolveDosName(c.name, c.use).failure, BAD_FILE_NAME);
        }
    }
    // openForReading must hand the rules on to the resolver, and the path it reports has the
    // spelling on disk, not the one asked for.
    const OpenedFile file = openForReading("m\xC3\xBCller/Form.Scr", NameRules::System);
    EXPECT_EQ(file.failure, 0);
    EXPECT_EQ(file.path, "M\xC3\xBCller/FORM.SCR");
    ::close(file.fd);
    // Without the argument the DOS rules apply and byte C3 is refused. Nothing is opened, so there
    // is no descriptor to close.
    EXPECT_EQ(openForReading("M\xC3\xBCller/FORM.SCR").failure, BAD_FILE_NAME);
}

// Every directory from the root down is resolved, so the scratch path itself must hold only
// characters that the DOS rules take. Its parts match exactly and come back unchanged; only the
// two parts after it change case.
TEST_F(DosNamesTest, AbsoluteNamesResolveFromTheRoot) {
    const ResolvedName resolved =
        resolveDosName(scratch.path.string() + "\\OLD.V1\\MENU", FileUse::Read);
    EXPECT_EQ(resolved.failure, 0);
    EXPECT_EQ(resolved.path, scratch.path.string() + "/old.v1/Menu");
}

TEST_F(DosNamesTest, OpensRegularFilesForBlockingReads) {
    const OpenedFile file = openForReading("Menu.Scr");
    ASSERT_EQ(file.failure, 0);
    ASSERT_GE(file.fd, 0);
    // The file is opened with O_NONBLOCK, which must be cleared again before the caller gets the
    // descriptor.
    EXPECT_EQ(::fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0);
    // The buffer is zeroed and larger than the four bytes of the file, so what is read ends in a
    // NUL for the string comparison.
    char buffer[8] = {};
    EXPECT_EQ(::read(file.fd, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "menu");
    ::close(file.fd);
}

TEST_F(DosNamesTest, NeverWaitsOnAFifoOrOpensADirectory) {
    // Nothing writes to the FIFO: a blocking open would hang here.
    for (const char* name : {"PIPE.SCR", "dir.scr", "/dev/null"}) {
        SCOPED_TRACE(name);
        // All three are already refused by the regular-file check in resolveDosName, so the open
        // is not reached and fd keeps -1.
        const OpenedFile file = openForReading(name);
        EXPECT_EQ(file.failure, PATH_FILE_ACCESS_ERROR);
        EXPECT_EQ(file.fd, -1);
    }
}

// In "a.b/c\d.e.f" the last part starts after the backslash; its first dot follows d, so the base
// is "a.b/c\d" and the dot in a.b plays no part.
TEST(BaseNameTest, CutsAtTheFirstDotOfTheLastPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"MENU.SCR", "MENU"},
        {"MENU.V2.SCR", "MENU"},
        {"MENU.", "MENU"},
        {"MENU", "MENU"},
        {"", ""},
        {".SCR", ""},
        {"C:\\SCREENS\\MENU", "C:\\SCREENS\\MENU"},
        {"C:\\OLD.V1\\MENU", "C:\\OLD.V1\\MENU"},
        {"C:\\OLD.V1\\MENU.SCR", "C:\\OLD.V1\\MENU"},
        {"..\\MENU.SCR", "..\\MENU"},
        {"../menu.scr", "../menu"},
        {"a.b/c\\d.e.f", "a.b/c\\d"},
    };
    for (const auto& [name, base] : cases) {
        EXPECT_EQ(baseNameOf(name), base) << name;
        // The expected answer follows from the table: the base differs from the name exactly when
        // a dot was cut. ".SCR" has an empty base and so holds a dot, while the empty name does
        // not.
        EXPECT_EQ(lastPartHasDot(name), std::string(name) != base) << name;
    }
}

// Text after the colon does not matter, as in "com2:FILE". "KYB:" is too short to have a fifth
// character, and in "XKYBD:" the fifth is D, not the colon.
TEST(DeviceNameTest, KnowsTheDosDevices) {
    const std::pair<const char*, bool> cases[] = {
        {"KYBD:", true},  {"scrn:", true},   {"Cons:", true}, {"COM1:", true},  {"com2:FILE", true},
        {"LPT1:", true},  {"LPT2:", true},   {"lpt3:", true}, {"PIPE:X", true}, {"KYBD", false},
        {"COM3:", false}, {"XKYBD:", false}, {"KYB:", false}, {"KYBD.", false}, {"", false},
    };
    for (const auto& [name, device] : cases) EXPECT_EQ(isDosDeviceName(name), device) << name;
}

TEST(ErrnoMappingTest, MapsSystemErrorsOntoTheFailureTable) {
    struct Mapping {
        int error;
        FileUse use;
        FileStep step;
        int failure;
    };
    constexpr FileStep OPEN = FileStep::Open;
    constexpr FileStep MOVE = FileStep::Transfer;
    // EBUSY has no case of its own in failureForErrno, so its rows test the default: on opening,
    // the failure depends on the use; while moving bytes it is DEVICE_IO_ERROR. EMFILE and ENFILE
    // give the same numbers by use as the default does on opening.
    const Mapping cases[] = {
        {ENOENT, FileUse::Read, OPEN, FILE_NOT_FOUND},
        {ENOENT, FileUse::Write, OPEN, PATH_NOT_FOUND},
        {ENOTDIR, FileUse::Read, OPEN, PATH_NOT_FOUND},
        {ELOOP, FileUse::Read, OPEN, PATH_NOT_FOUND},
        {EACCES, FileUse::Write, OPEN, PATH_FILE_ACCESS_ERROR},
        {EPERM, FileUse::Read, OPEN, PATH_FILE_ACCESS_ERROR},
        {EISDIR, FileUse::Write, OPEN, PATH_FILE_ACCESS_ERROR},
        {EROFS, FileUse::Write, OPEN, PERMISSION_DENIED},
        {ETXTBSY, FileUse::Write, OPEN, PERMISSION_DENIED},
        {ENOSPC, FileUse::Write, MOVE, DISK_FULL},
        {EDQUOT, FileUse::Record, MOVE, DISK_FULL},
        {EMFILE, FileUse::Read, OPEN, FILE_NOT_FOUND},
        {ENFILE, FileUse::Write, OPEN, TOO_MANY_FILES},
        {EMFILE, FileUse::Record, OPEN, PATH_FILE_ACCESS_ERROR},
        {EIO, FileUse::Read, MOVE, DEVICE_IO_ERROR},
        {ENAMETOOLONG, FileUse::Read, OPEN, BAD_FILE_NAME},
        {ENXIO, FileUse::Read, OPEN, DEVICE_UNAVAILABLE},
        {ENODEV, FileUse::Write, OPEN, DEVICE_UNAVAILABLE},
        {EBUSY, FileUse::Read, OPEN, FILE_NOT_FOUND},
        {EBUSY, FileUse::Write, OPEN, TOO_MANY_FILES},
        {EBUSY, FileUse::Record, OPEN, PATH_FILE_ACCESS_ERROR},
        {EBUSY, FileUse::Write, MOVE, DEVICE_IO_ERROR},
    };
    for (const Mapping& m : cases) {
        // The message names the system error and the use, since a failed comparison alone shows
        // only two numbers and not the row.
        EXPECT_EQ(failureForErrno(m.error, m.use, m.step), m.failure)
            << std::strerror(m.error) << " use " << static_cast<int>(m.use);
    }
}

}  // namespace
}  // namespace console
