// The one wait for a key, its end-of-input rules and the key hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/failure_stop.h"
#include "console/keyboard.h"
#include "console/text_screen.h"

namespace console {
namespace {

struct Ended {
    int status;
};
struct RuleCalled {};

void throwStatus(int status) {
    throw Ended{status};
}

int keysTaken = 0;
std::vector<int> takenAtHook;

void recordHook() {
    takenAtHook.push_back(keysTaken);
}

class KeyWaitTest : public ::testing::Test {
protected:
    int readEnd = -1;

    void SetUp() override {
        resetConsole();
        setEndHook(throwStatus);
        keysTaken = 0;
        takenAtHook.clear();
    }
    void TearDown() override {
        setEndHook(nullptr);
        setKeyHook(nullptr);
        setKeyboardInput(STDIN_FILENO);
        if (readEnd >= 0) ::close(readEnd);
    }
    // Keys as redirected input gives them, ending after the last.
    void type(std::string_view keys) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        ::close(ends[1]);
        readEnd = ends[0];
        setKeyboardInput(readEnd);
    }
};

TEST_F(KeyWaitTest, ReturnsEachKeyOnceAndEndsAtEndOfInput) {
    type(std::string("a\0H", 3));
    EXPECT_EQ(waitForKey(), "a");
    EXPECT_EQ(waitForKey(), std::string("\0H", 2));
    try {
        waitForKey();
        ADD_FAILURE() << "a key past the end of the input";
    } catch (const Ended& ended) {
        EXPECT_EQ(ended.status, EXIT_NORMAL);
    }
}

TEST_F(KeyWaitTest, EndOfInputCallsTheCallersRuleInstead) {
    type("x");
    const auto rule = [] { throw RuleCalled{}; };
    EXPECT_EQ(waitForKey(rule), "x");
    EXPECT_THROW(waitForKey(rule), RuleCalled);
    // A lone byte 0 is no whole key: the input has ended for the rule too.
    type(std::string("\0", 1));
    EXPECT_THROW(waitForKey(rule), RuleCalled);
}

TEST_F(KeyWaitTest, KeyHookRunsBeforeEveryLookForAKey) {
    type("abc");
    setKeyHook(recordHook);
    for (int i = 0; i < 2; ++i) {
        waitForKey();
        ++keysTaken;
    }
    EXPECT_EQ(readChars(1), "c");
    ++keysTaken;
    EXPECT_THROW(pollKey(), Ended);  // the hook comes before the end of the input is seen
    EXPECT_EQ(takenAtHook, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace console
