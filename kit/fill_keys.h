// The keys of data entry's modes, in one table: what each key does in each mode, which the
// modes act on and fill's help, its F1 box and its status line show.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The modes of data entry: entering new records (where it starts and ends), typing a query
// by example into the fields, and browsing the records it found.
enum class FillMode : std::uint8_t { Enter = 1, Find = 2, Browse = 4 };

// What a key does; Edit keys go to the field editor.
enum class KeyAction : std::uint8_t {
    NextField,
    PreviousField,
    EnterKey,  // the next field; on the last one as F10
    Commit,    // submit the record, run the query, save the change
    Cancel,
    Find,
    BackToEnter,
    NextRecord,
    PreviousRecord,
    FirstRecord,
    LastRecord,
    Delete,
    Help,
    Edit,
};

// One row of the table: the modes it holds in (FillMode bits), the keys as they are named
// and as piped input spells them (a byte, or 0 and a scan code), the presses themselves, what
// it does, and its word on the status line (none for most).
struct FillKey {
    std::uint8_t modes;
    std::string_view names;
    std::string_view piped;
    std::vector<std::string> presses;
    KeyAction action;
    std::string_view does;
    std::string_view status;
};

// The table, in the order it is shown.
std::span<const FillKey> fillKeys();

// The action of a key press in a mode; none for a key the mode does not take.
std::optional<KeyAction> keyActionIn(FillMode mode, std::string_view press);

// The mode's name: "Enter", "Find", "Browse".
std::string_view modeName(FillMode mode);

// The table's rows of the mode as lines "  Keys   what it does", with the piped bytes in a
// column between when asked.
std::vector<std::string> modeKeyLines(FillMode mode, bool withPiped);

// Every mode's rows under the mode's heading, for fill --help, the man page and the README.
std::string fillKeysText();

// The status words of the mode's keys: "PgDn/PgUp  F10 save  F8 delete ...".
std::string modeStatusKeys(FillMode mode);

}  // namespace kit
