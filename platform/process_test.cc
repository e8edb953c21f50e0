/*
 * Checks the order in which end routines run, the exit code and the report on standard error. The
 * fixture's tests catch the end of the process with ExitCodeOf and carry on, so they can inspect
 * EndLog afterwards. The death tests let a child process really exit and match what it wrote.
 */
#include "platform/internal/process.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/test_fixture.h"

namespace {

std::string EndLog;

void FirstRoutine() { EndLog += "first;"; }
void SecondRoutine() { EndLog += "second;"; }

using ProcessTest = PlatformTest;

TEST_F(ProcessTest, EndRoutinesRunOnceLastRegisteredFirst) {
  EndLog.clear();
  AtProcessEnd(FirstRoutine);
  AtProcessEnd(SecondRoutine);
  EXPECT_EQ(ExitCodeOf([] { EndProcess(7); }), 7);
  EXPECT_EQ(EndLog, "second;first;");
  // The first end took both routines off the list, so a second one finds it empty and the log
  // stays as it was.
  EXPECT_EQ(ExitCodeOf([] { EndProcess(0); }), 0);
  EXPECT_EQ(EndLog, "second;first;");
}

TEST_F(ProcessTest, RuntimeErrorEndsWithItsCode) {
  EXPECT_EQ(ExitCodeOf([] { RuntimeError(103, "TextClose"); }), 103);
}

TEST(ProcessDeathTest, EndProcessExitsWithTheCode) {
  EXPECT_EXIT(EndProcess(3), testing::ExitedWithCode(3), "");
}

TEST(ProcessDeathTest, RuntimeErrorReportsAndExits) {
  EXPECT_EXIT(RuntimeError(101, "TextWrite OUT.PS"), testing::ExitedWithCode(101),
              "^Runtime error 101 at TextWrite OUT\\.PS\\.\r\n$");
  EXPECT_EXIT(RuntimeError(2, "Open"), testing::ExitedWithCode(2),
              "^Runtime error 002 at Open\\.\r\n$");
}

// Writes to the same stream as the report, so that the match shows which came first.
void ReportRestored() { fputs("restored\n", stderr); }

TEST(ProcessDeathTest, TerminalIsRestoredBeforeTheReport) {
  EXPECT_EXIT(
      {
        AtProcessEnd(ReportRestored);
        RuntimeError(100, "TextReadPiece");
      },
      testing::ExitedWithCode(100), "^restored\nRuntime error 100 at TextReadPiece\\.\r\n$");
}

}  // namespace
