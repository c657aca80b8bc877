// The main of the PostgreSQL tests: one private cluster for the whole binary, started before
// the tests and removed after them (tests/support/postgres_cluster.h).
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/postgres_cluster.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A program that ends while keys are still fed to it must not end the tests.
    ::signal(SIGPIPE, SIG_IGN);
    testsupport::addPostgresEnvironment();
    return RUN_ALL_TESTS();
}
