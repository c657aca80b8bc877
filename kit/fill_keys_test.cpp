#include "kit/fill_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/key_codes.h"

namespace kit {
namespace {

constexpr FillMode MODES[] = {FillMode::Enter, FillMode::Find, FillMode::Browse};

// A key does one thing in a mode, and every row but the editor's names the presses it takes.
TEST(FillKeys, EachPressHasOneActionInAMode) {
    for (const FillMode mode : MODES) {
        SCOPED_TRACE(std::string(modeName(mode)));
        std::map<std::string, std::string_view> seen;
        for (const FillKey& key : fillKeys()) {
            if ((key.modes & static_cast<std::uint8_t>(mode)) == 0) continue;
            EXPECT_EQ(key.presses.empty(), key.action == KeyAction::Edit) << key.names;
            for (const std::string& press : key.presses) {
                const auto [at, fresh] = seen.emplace(press, key.names);
                EXPECT_TRUE(fresh) << key.names << " and " << at->second;
            }
        }
    }
}

TEST(FillKeys, PressesFindTheirActionInTheirModesOnly) {
    const std::string pageDown{'\0', static_cast<char>(console::SCAN_PAGE_DOWN)};
    const std::string f7{'\0', static_cast<char>(console::SCAN_F7)};
    EXPECT_EQ(keyActionIn(FillMode::Browse, pageDown), KeyAction::NextRecord);
    EXPECT_EQ(keyActionIn(FillMode::Browse, "\x0e"), KeyAction::NextRecord);  // Ctrl-N
    EXPECT_EQ(keyActionIn(FillMode::Enter, pageDown), std::nullopt);
    EXPECT_EQ(keyActionIn(FillMode::Find, f7), std::nullopt);
    EXPECT_EQ(keyActionIn(FillMode::Enter, f7), KeyAction::Find);
    EXPECT_EQ(keyActionIn(FillMode::Find, "\r"), KeyAction::EnterKey);
}

// The F1 box holds a mode's lines, and the status line its keys, within the 80 columns.
TEST(FillKeys, LinesFitTheScreen) {
    for (const FillMode mode : MODES) {
        for (const std::string& line : modeKeyLines(mode, false)) EXPECT_LE(line.size(), 74u);
        for (const std::string& line : modeKeyLines(mode, true)) EXPECT_LE(line.size(), 79u);
        EXPECT_LE(modeStatusKeys(mode).size(), 52u);
    }
}

}  // namespace
}  // namespace kit
