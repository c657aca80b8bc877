// Random key streams through the whole designer: the start-up screen, a fixture screen
// image loaded from a scratch directory, the command loop with its designations and boxes,
// and the field definitions file. The keys come as redirected input gives them (the byte 0
// and the next byte form an extended key); a closing sequence follows them, so that most
// runs leave by Esc and write their file, and the end of the input ends the rest.
//
// Checked whenever the designer reads a key: its cursor in rows 1 to 24 and columns 1 to
// 80, at most 20 fields, every field within its row and none on or beside another of its
// row, the console's pages and cursors in range. At the end: the program ended normally, by
// Ctrl-C, or with "Input past end of file" in a typed line, and by no other failure; the
// design screen is the fixture except the fields, painted in field colours; the ".DEF"
// file, when written, is whole 90-byte records that hold the fields.
//
// The checks run at every key read through the keyboard's key hook; the tone's waits are
// skipped through the wait hook.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/screen_image_file.h"
#include "console/text_screen.h"
#include "console/timed_wait.h"
#include "designer/designer_state.h"
#include "designer/field_table.h"
#include "fuzz/fuzz_support.h"

namespace {

using console::SCREEN_COLS;
using console::SCREEN_ROWS;
using designer::FieldRecord;
using designer::MAX_FIELDS;

constexpr std::size_t MAX_KEY_BYTES = 60000;

// Leaves whatever the designer is doing: Enter ends a stretch, a line or a box, "n" answers
// the questions, Esc leaves the command loop (and clears a line being typed). Three times,
// in case the keys before it ended inside an extended key.
constexpr std::string_view CLOSING_KEYS = "\rnn\x1b\rnn\x1b\rnn\x1b";

std::array<std::uint8_t, console::IMAGE_BYTES> fixture;
std::string screenName;       // the name the designer is started with
std::string definitionsPath;  // where it writes the fields
int pageAtLastKey = 0;        // the active page when the designer last read a key

// A screen with every character code (0 included) and a range of colours: black
// foregrounds, blinking and intense cells.
void makeFixture() {
    constexpr std::uint8_t ATTRIBUTES[] = {0x07, 0x1F, 0x4E, 0x87, 0x70, 0x00, 0x0A, 0x71, 0xF0};
    for (std::size_t cell = 0; cell < fixture.size() / 2; ++cell) {
        fixture[2 * cell] = static_cast<std::uint8_t>(cell * 7);
        fixture[2 * cell + 1] = ATTRIBUTES[(cell / 3) % std::size(ATTRIBUTES)];
    }
    std::string file = {static_cast<char>(0xFD), 0x00, static_cast<char>(0xB8), 0x00, 0x00,
                        static_cast<char>(0xA0), 0x0F};
    file.append(fixture.begin(), fixture.end());
    const std::string& directory = fuzz::scratchDirectory();
    fuzz::writeFile(directory + "/FORM.SCR", file);
    screenName = directory + "/FORM";
    definitionsPath = directory + "/FORM.DEF";
}

bool touchesOrOverlaps(const FieldRecord& a, const FieldRecord& b) {
    return a.row == b.row && !(a.column + a.length < b.column || b.column + b.length < a.column);
}

void checkFields(int count) {
    const designer::FieldTable& table = designer::fieldTable();
    for (int i = 0; i < count; ++i) {
        const FieldRecord& field = table[static_cast<std::size_t>(i)];
        FUZZ_CHECK(field.row >= 1 && field.row <= console::WINDOW_ROWS);
        FUZZ_CHECK(field.column >= 1 && field.length >= 1);
        FUZZ_CHECK(field.column + field.length - 1 <= SCREEN_COLS);
        for (int j = 0; j < i; ++j) {
            FUZZ_CHECK(!touchesOrOverlaps(field, table[static_cast<std::size_t>(j)]));
        }
    }
}

// The state the designer holds whenever it waits for a key.
void checkAtKeyRead() {
    const designer::DesignerState& state = designer::state();
    FUZZ_CHECK(state.cursorRow >= 1 && state.cursorRow <= console::WINDOW_ROWS);
    FUZZ_CHECK(state.cursorCol >= 1 && state.cursorCol <= SCREEN_COLS);
    FUZZ_CHECK(state.fieldCount >= 0 && state.fieldCount <= MAX_FIELDS);
    // A field being stretched counts already and must keep its distance too.
    checkFields(state.fieldCount);

    const console::ConsoleState& screen = console::console();
    pageAtLastKey = screen.activePage;
    FUZZ_CHECK(screen.activePage >= 0 && screen.activePage < console::PAGE_COUNT);
    FUZZ_CHECK(screen.visiblePage >= 0 && screen.visiblePage < console::PAGE_COUNT);
    for (const console::CursorPosition& cursor : screen.cursors) {
        FUZZ_CHECK(cursor.row >= 1 && cursor.row <= SCREEN_ROWS);
        FUZZ_CHECK(cursor.col >= 1 && cursor.col <= console::PENDING_WRAP_COL);
    }
}

// Page 0 is the fixture but for the accepted fields, each cell of which has the field
// colours: the old background as text colour, one below the old foreground (modulo 8) as
// background (black for a black foreground), no blink; a character 0 comes back as a blank.
void checkDesignScreen(int fieldCount) {
    std::array<bool, console::IMAGE_BYTES / 2> inField{};
    const designer::FieldTable& table = designer::fieldTable();
    for (int i = 0; i < fieldCount; ++i) {
        const FieldRecord& field = table[static_cast<std::size_t>(i)];
        for (int col = field.column; col < field.column + field.length; ++col) {
            inField[static_cast<std::size_t>((field.row - 1) * SCREEN_COLS + col - 1)] = true;
        }
    }
    const auto& memory = console::console().memory;
    for (std::size_t cell = 0; cell < inField.size(); ++cell) {
        const std::uint8_t character = memory[2 * cell];
        const std::uint8_t attribute = memory[2 * cell + 1];
        if (!inField[cell]) {
            FUZZ_CHECK(character == fixture[2 * cell] && attribute == fixture[2 * cell + 1]);
            continue;
        }
        const std::uint8_t oldCharacter = fixture[2 * cell];
        FUZZ_CHECK(character == (oldCharacter == 0 ? ' ' : oldCharacter));
        const int oldBackground = fixture[2 * cell + 1] / 16;
        const int oldForeground = fixture[2 * cell + 1] & 15;
        FUZZ_CHECK((attribute & 15) == oldBackground);
        FUZZ_CHECK((attribute & 0x80) == 0);
        FUZZ_CHECK(((attribute >> 4) & 7) == (oldForeground == 0 ? 0 : (oldForeground - 1) % 8));
    }
}

std::int16_t wordAt(const std::string& bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                     (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// The file holds the fields, one whole record each, in the order of the table.
void checkDefinitionsFile(int fieldCount) {
    std::ifstream in(definitionsPath, std::ios::binary);
    if (fieldCount == 0) {
        FUZZ_CHECK(!in);  // no field, no file
        return;
    }
    FUZZ_CHECK(static_cast<bool>(in));
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(bytes.size() % designer::FIELD_RECORD_BYTES == 0);
    FUZZ_CHECK(bytes.size() <= static_cast<std::size_t>(MAX_FIELDS * designer::FIELD_RECORD_BYTES));
    FUZZ_CHECK(bytes.size() == static_cast<std::size_t>(fieldCount * designer::FIELD_RECORD_BYTES));
    for (int i = 0; i < fieldCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * designer::FIELD_RECORD_BYTES);
        const FieldRecord& field = designer::fieldTable()[static_cast<std::size_t>(i)];
        FUZZ_CHECK(wordAt(bytes, at) == field.column);
        FUZZ_CHECK(wordAt(bytes, at + 2) == field.row);
        FUZZ_CHECK(wordAt(bytes, at + 4) == field.length);
        const std::int16_t numeric = wordAt(bytes, at + 6);
        const std::int16_t necessary = wordAt(bytes, at + 8);
        FUZZ_CHECK(numeric == 0 || numeric == -1);
        FUZZ_CHECK(necessary == 0 || necessary == -1);
        FUZZ_CHECK(numeric == field.numericFlag && necessary == field.necessaryFlag);
        FUZZ_CHECK(bytes.compare(at + 10, designer::DEFAULT_VALUE_BYTES,
                                 std::string_view(field.defaultValue.data(),
                                                  field.defaultValue.size())) == 0);
    }
}

// The tone's waits would make every run last as long as its tones sound.
void skipWait(std::chrono::steady_clock::duration) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::catchEndings();
    console::setKeyHook(checkAtKeyRead);
    console::setWaitHook(skipWait);
    makeFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_KEY_BYTES) return 0;
    std::string keys(reinterpret_cast<const char*>(data), size);
    keys += CLOSING_KEYS;

    console::resetConsole();
    designer::resetState();
    designer::resetFieldTable();
    pageAtLastKey = 0;
    ::unlink(definitionsPath.c_str());
    std::string program = "KOVRIX";
    char* arguments[] = {program.data(), screenName.data()};
    console::setCommandLine(2, arguments);

    int ends[2];
    FUZZ_CHECK(::pipe(ends) == 0);
    FUZZ_CHECK(::write(ends[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()));
    ::close(ends[1]);
    console::setKeyboardInput(ends[0]);

    fuzz::ProgramEnded ending{-1, 0};
    try {
        designer::runDesigner();
    } catch (const fuzz::ProgramEnded& ended) {
        ending = ended;
    }
    ::close(ends[0]);

    const bool normal = ending.status == console::EXIT_NORMAL;
    const bool broken = ending.status == console::EXIT_BREAK;
    const bool inputEnded =
        ending.status == console::EXIT_FAILURE_STOP && ending.failure == console::INPUT_PAST_END;
    FUZZ_CHECK(normal || broken || inputEnded);

    const int fieldCount = designer::state().fieldCount;
    FUZZ_CHECK(fieldCount >= 0 && fieldCount <= MAX_FIELDS);
    checkFields(fieldCount);
    // A field still being stretched (on the working page 1) is counted but not painted.
    const int stretching = pageAtLastKey == 1 ? 1 : 0;
    checkDesignScreen(fieldCount - stretching);
    // Esc in the command loop is the only way to the file.
    const bool leftByEsc = normal && designer::state().keyText == "\x1b";
    if (leftByEsc) {
        checkDefinitionsFile(fieldCount);
    } else {
        FUZZ_CHECK(::access(definitionsPath.c_str(), F_OK) != 0);
    }
    return 0;
}
