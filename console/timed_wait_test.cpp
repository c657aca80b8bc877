#include "console/timed_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "console/text_screen.h"

namespace console {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::vector<steady_clock::duration> waits;

void recordWait(steady_clock::duration length) {
    waits.push_back(length);
}

class WaitHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsole();
        waits.clear();
        setWaitHook(recordWait);
    }
    void TearDown() override { setWaitHook(nullptr); }
};

// A tone waits for the one still sounding; with the hook set nothing waits, and the hook
// is told how long the wait would have been.
TEST_F(WaitHookTest, TakesTheWaitForAToneStillSounding) {
    const auto before = steady_clock::now();
    tone(440, 18.2);  // one second; nothing sounds before it
    tone(440, 1);
    ringBell();
    EXPECT_LT(steady_clock::now() - before, milliseconds(500)) << "a tone really waited";
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[0], steady_clock::duration::zero());
    EXPECT_GT(waits[1], milliseconds(500));
    EXPECT_LE(waits[1], milliseconds(1000));
    // The bell waits for the second tone, one clock tick long from when it started.
    EXPECT_GT(waits[2], milliseconds(25));
    EXPECT_LE(waits[2], milliseconds(55));
    EXPECT_EQ(console().tone.bellsPending, 3u);
}

TEST_F(WaitHookTest, NeverHearsOfAWaitLongPast) {
    waitUntil(steady_clock::now() - milliseconds(50));
    waitFor(-milliseconds(5));
    waitFor(milliseconds(20));
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[0], steady_clock::duration::zero());
    EXPECT_EQ(waits[1], steady_clock::duration::zero());
    EXPECT_EQ(waits[2], milliseconds(20));
}

}  // namespace
}  // namespace console
