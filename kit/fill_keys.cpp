/*
 * Holds the keys of data entry as one table and answers every question about them from it.
 * keyActionIn turns a press into an action, while modeKeyLines, fillKeysText and modeStatusKeys
 * build the help and status texts from the same rows, so a changed row changes both behaviour and
 * words. Each row carries a set of modes as bits, and each function filters by them. The order of
 * the rows is the order shown, and also the order searched.
 */
#include "kit/fill_keys.h"

#include <algorithm>

#include "console/key_codes.h"

namespace kit {

namespace {

// The enumerators are the single bits 1, 2 and 4, so that a row can hold in several modes: ENTER |
// BROWSE is 5, and ALL is 7.
constexpr std::uint8_t ENTER = static_cast<std::uint8_t>(FillMode::Enter);
constexpr std::uint8_t FIND = static_cast<std::uint8_t>(FillMode::Find);
constexpr std::uint8_t BROWSE = static_cast<std::uint8_t>(FillMode::Browse);
constexpr std::uint8_t ALL = ENTER | FIND | BROWSE;

// An extended key as it is pressed: the byte 0 and its scan code.
std::string extended(int scanCode) {
    // Built from a list of characters because a string made from a C literal would stop at the
    // zero byte. Scan code 80 gives the two bytes 0 and 80.
    return std::string{'\0', static_cast<char>(scanCode)};
}
std::string byte(char c) {
    return std::string(1, c);
}

// Built on the first call and kept for the rest of the program, so the views and spans handed out
// stay valid. The piped text and the presses of a row are written separately and must be changed
// together. A press may stand in only one row per mode, since the lookup stops at the first match;
// a key whose wording differs by mode, such as Enter, has a row for each.
const std::vector<FillKey>& table() {
    using console::KEY_ENTER;
    using console::KEY_ESC;
    using console::KEY_TAB;
    const std::string esc = byte(KEY_ESC);
    // A Ctrl key sends its letter's code less 64: C is 67 and gives 3, and in the same way Ctrl-N
    // gives 14 and Ctrl-P 16.
    const std::string ctrlC = byte(3);
    static const std::vector<FillKey> rows = {
        {ALL,
         "Tab, Down",
         "9, 0 80",
         {byte(KEY_TAB), extended(console::SCAN_DOWN)},
         KeyAction::NextField,
         "the next field",
         {}},
        {ALL,
         "Shift+Tab, Up",
         "0 15, 0 72",
         {extended(console::SCAN_SHIFT_TAB), extended(console::SCAN_UP)},
         KeyAction::PreviousField,
         "the field before",
         {}},
        {ENTER,
         "Enter",
         "13",
         {byte(KEY_ENTER)},
         KeyAction::EnterKey,
         "the next field; on the last, submit",
         {}},
        {FIND,
         "Enter",
         "13",
         {byte(KEY_ENTER)},
         KeyAction::EnterKey,
         "the next field; on the last, find",
         {}},
        {BROWSE,
         "Enter",
         "13",
         {byte(KEY_ENTER)},
         KeyAction::EnterKey,
         "the next field; on the last, save",
         {}},
        {ENTER,
         "F10",
         "0 68",
         {extended(console::SCAN_F10)},
         KeyAction::Commit,
         "submit the record",
         {}},
        {FIND,
         "F10",
         "0 68",
         {extended(console::SCAN_F10)},
         KeyAction::Commit,
         "find the records the fields describe",
         "F10 find"},
        {BROWSE,
         "F10",
         "0 68",
         {extended(console::SCAN_F10)},
         KeyAction::Commit,
         "save the change to the record shown",
         "F10 save"},
        {ENTER,
         "Esc, Ctrl-C",
         "27, 3",
         {esc, ctrlC},
         KeyAction::Cancel,
         "cancel the record (asks when changed)",
         {}},
        {FIND,
         "Esc, Ctrl-C",
         "27, 3",
         {esc, ctrlC},
         KeyAction::Cancel,
         "back to Enter mode",
         "Esc back"},
        {BROWSE,
         "Esc, Ctrl-C",
         "27, 3",
         {esc, ctrlC},
         KeyAction::Cancel,
         "back to Enter mode (asks when changed)",
         {}},
        {ENTER | BROWSE,
         "F7",
         "0 65",
         {extended(console::SCAN_F7)},
         KeyAction::Find,
         "Find: a query by example (needs -o FILE)",
         "F7 find"},
        {BROWSE,
         "PgDn, Ctrl-N",
         "0 81, 14",
         {extended(console::SCAN_PAGE_DOWN), byte(14)},
         KeyAction::NextRecord,
         "the next record found",
         "PgDn/PgUp"},
        {BROWSE,
         "PgUp, Ctrl-P",
         "0 73, 16",
         {extended(console::SCAN_PAGE_UP), byte(16)},
         KeyAction::PreviousRecord,
         "the record found before",
         {}},
        {BROWSE,
         "Ctrl-Home",
         "0 119",
         {extended(console::SCAN_CTRL_HOME)},
         KeyAction::FirstRecord,
         "the first record found",
         {}},
        {BROWSE,
         "Ctrl-End",
         "0 117",
         {extended(console::SCAN_CTRL_END)},
         KeyAction::LastRecord,
         "the last record found",
         {}},
        {BROWSE,
         "F8",
         "0 66",
         {extended(console::SCAN_F8)},
         KeyAction::Delete,
         "delete the record shown (asks)",
         "F8 delete"},
        {BROWSE,
         "F6",
         "0 64",
         {extended(console::SCAN_F6)},
         KeyAction::BackToEnter,
         "back to Enter mode",
         {}},
        // A form with a field table's own: its typed editor takes them.
        {ENTER, "F4", "0 62", {}, KeyAction::Edit, "pick a choice field's value (field table)", {}},
        {ENTER, "F5", "0 63", {}, KeyAction::Edit, "the field as last submitted (field table)", {}},
        {ALL, "F1", "0 59", {extended(console::SCAN_F1)}, KeyAction::Help, "these keys", "F1 keys"},
        {ALL, "Left, Right", "0 75, 0 77", {}, KeyAction::Edit, "move in the field", {}},
        {ALL, "Home, End", "0 71, 0 79", {}, KeyAction::Edit, "to its start, its end", {}},
        {ALL, "Backspace, Del", "8, 0 83", {}, KeyAction::Edit, "delete a character", {}},
        {ALL, "Ins, Ctrl-U", "0 82, 21", {}, KeyAction::Edit, "insert mode, empty the field", {}},
    };
    return rows;
}

// Sets the order of the headings in fillKeysText; a new mode must be added here to appear in the
// help.
constexpr FillMode MODES[] = {FillMode::Enter, FillMode::Find, FillMode::Browse};

bool holdsIn(const FillKey& key, FillMode mode) {
    // For a row of ENTER | BROWSE, 5 & 2 is 0, so it is left out of Find; 5 & 4 is 4, so it holds
    // in Browse.
    return (key.modes & static_cast<std::uint8_t>(mode)) != 0;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string line(text);
    // The larger of the two sizes is taken because resize would otherwise cut a text longer than
    // the width.
    line.resize(std::max(width, text.size()), ' ');
    return line;
}

// What each mode is for, as its heading says.
std::string_view modeAbout(FillMode mode) {
    switch (mode) {
        case FillMode::Enter:
            return "new records; fill starts and ends in it";
        case FillMode::Find:
            return "the fields blank for criteria (F7; -o FILE)";
        case FillMode::Browse:
            return "the records found, one at a time";
    }
    return {};
}

}  // namespace

std::span<const FillKey> fillKeys() {
    return table();
}

// Rows with the action Edit list no presses, so their keys give no action here: F4 in Enter mode
// finds nothing. A caller has to offer a press to the field editor before it takes an empty answer
// for an unknown key.
std::optional<KeyAction> keyActionIn(FillMode mode, std::string_view press) {
    for (const FillKey& key : table()) {
        if (!holdsIn(key, mode)) continue;
        // The whole press must match, so a lone zero byte does not stand for an extended key.
        if (std::find(key.presses.begin(), key.presses.end(), press) != key.presses.end()) {
            return key.action;
        }
    }
    return std::nullopt;
}

std::string_view modeName(FillMode mode) {
    switch (mode) {
        case FillMode::Enter:
            return "Enter";
        case FillMode::Find:
            return "Find";
        case FillMode::Browse:
            return "Browse";
    }
    return {};
}

std::vector<std::string> modeKeyLines(FillMode mode, bool withPiped) {
    std::size_t namesWidth = 0;
    std::size_t pipedWidth = 0;
    // The widths are measured over the whole table, not just the mode's rows, so the columns line
    // up from one mode to the next. The longest name, "Backspace, Del", has 14 characters and the
    // longest piped text 10, so what a key does starts after 2 + 16 characters, or after 2 + 16 +
    // 12 with the piped column.
    for (const FillKey& key : table()) {
        namesWidth = std::max(namesWidth, key.names.size());
        pipedWidth = std::max(pipedWidth, key.piped.size());
    }
    std::vector<std::string> lines;
    for (const FillKey& key : table()) {
        if (!holdsIn(key, mode)) continue;
        std::string line = "  " + padded(key.names, namesWidth + 2);
        if (withPiped) line += padded(key.piped, pipedWidth + 2);
        lines.push_back(line + std::string(key.does));
    }
    return lines;
}

std::string fillKeysText() {
    std::string text = "Keys, in each mode (piped: the byte, or 0 and the key's scan code):\n";
    for (const FillMode mode : MODES) {
        text += std::string(modeName(mode)) + " mode: " + std::string(modeAbout(mode)) + "\n";
        // A row that holds in several modes is repeated under each heading, so every mode's list
        // is complete by itself.
        for (const std::string& line : modeKeyLines(mode, true)) text += line + "\n";
    }
    return text;
}

std::string modeStatusKeys(FillMode mode) {
    std::string words;
    for (const FillKey& key : table()) {
        // Rows without a status word are skipped, which keeps the line short. PgDn's row speaks
        // for PgUp too, whose own word is empty.
        if (!holdsIn(key, mode) || key.status.empty()) continue;
        // Two blanks go between words but not before the first. Find mode gives "F10 find  Esc
        // back  F1 keys".
        words += (words.empty() ? "" : "  ") + std::string(key.status);
    }
    return words;
}

}  // namespace kit
