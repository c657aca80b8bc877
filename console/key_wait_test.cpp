// The one wait for a key, its end-of-input rules and the key hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "tests/support/key_pipe.h"
#include "tests/support/program_ending.h"

namespace console {
namespace {

using testsupport::ProgramEnded;

int keysTaken = 0;
std::vector<int> takenAtHook;

void recordHook() {
    takenAtHook.push_back(keysTaken);
}

class KeyWaitTest : public ::testing::Test {
protected:
    testsupport::KeyPipe keys;

    void SetUp() override {
        resetConsole();
        testsupport::catchEndings();
        keysTaken = 0;
        takenAtHook.clear();
    }
    void TearDown() override {
        testsupport::releaseEndings();
        setKeyHook(nullptr);
        setKeyboardInput(STDIN_FILENO);
        keys.close();
    }
};

TEST_F(KeyWaitTest, ReturnsEachKeyOnceAndEndsAtEndOfInput) {
    keys.type(std::string("a\0H", 3));
    EXPECT_EQ(waitForKey(), "a");
    EXPECT_EQ(waitForKey(), std::string("\0H", 2));
    EXPECT_EQ(waitForKey(), std::nullopt);
    // readChars keeps the rule of pollKey: the end of the input ends the program.
    try {
        readChars(1);
        ADD_FAILURE() << "a key past the end of the input";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, EXIT_NORMAL);
    }
}

// The caller applies its own rule to the end: the wait returns instead of ending the program.
TEST_F(KeyWaitTest, EndOfInputCallsTheCallersRuleInstead) {
    keys.type("x");
    EXPECT_EQ(waitForKey(), "x");
    EXPECT_EQ(waitForKey(), std::nullopt);
    // A lone byte 0 is no whole key: the input has ended for the caller too.
    keys.type(std::string("\0", 1));
    EXPECT_EQ(waitForKey(), std::nullopt);
}

TEST_F(KeyWaitTest, KeyHookRunsBeforeEveryLookForAKey) {
    keys.type("abc");
    setKeyHook(recordHook);
    for (int i = 0; i < 2; ++i) {
        waitForKey();
        ++keysTaken;
    }
    EXPECT_EQ(readChars(1), "c");
    ++keysTaken;
    EXPECT_THROW(pollKey(), ProgramEnded);  // the hook comes before the end of the input is seen
    EXPECT_EQ(takenAtHook, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace console
