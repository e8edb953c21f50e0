// For the unit tests of every folder: one fixture that gives each test a
// fresh test machine and an empty drive map and puts everything back after
// it, even after a failed ASSERT; and the exit code a call ends with.
#ifndef PLATFORM_TEST_FIXTURE_H_
#define PLATFORM_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <functional>

class PlatformTest : public testing::Test {
 protected:
  // A fresh test machine (see test_machine.h) with no drive mapped.
  void SetUp() override;
  // A fresh machine again, the environment's drive map, and EndProcess
  // exiting again as it does outside the tests.
  void TearDown() override;
};

// Runs call; returns the exit code it ended the process with (EndProcess,
// RuntimeError, a break), or -1 when it returned.
int ExitCodeOf(const std::function<void()>& call);

#endif  // PLATFORM_TEST_FIXTURE_H_
