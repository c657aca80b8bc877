#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "console/failure_stop.h"
#include "console/held_files.h"
#include "console/text_screen.h"

namespace console {
namespace {

struct Ended {
    int status;
};

void throwStatus(int status) {
    throw Ended{status};
}

// The exit status that the ending run by stop() hands to the hook.
template <typename Stop>
int statusOf(Stop stop) {
    try {
        stop();
    } catch (const Ended& ended) {
        return ended.status;
    }
    ADD_FAILURE() << "the ending did not reach the hook";
    return -1;
}

class EndHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsole();
        setEndHook(throwStatus);
    }
    void TearDown() override { setEndHook(nullptr); }
};

TEST_F(EndHookTest, TakesTheStatusOfEachEndingInTurn) {
    EXPECT_EQ(statusOf([] { stopWithFailure(FILE_NOT_FOUND); }), EXIT_FAILURE_STOP);
    // A later ending is a new one, not the finish of the one before.
    EXPECT_EQ(statusOf([] { endProgram(); }), EXIT_NORMAL);
    EXPECT_EQ(statusOf([] { stopWithBreak(); }), EXIT_BREAK);
    EXPECT_EQ(statusOf([] { stopWithFailure(BAD_FILE_MODE); }), EXIT_FAILURE_STOP);
}

TEST_F(EndHookTest, ComesAfterTheHeldFilesAreClosed) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    holdOpenFile(fd);
    EXPECT_EQ(statusOf([] { endProgram(); }), EXIT_NORMAL);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
}  // namespace console
