#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string endLog;

void FirstRoutine() { endLog += "first;"; }
void SecondRoutine() { endLog += "second;"; }

TEST(ProcessTest, EndRoutinesRunOnceLastRegisteredFirst) {
  ThrowOnProcessEnd(true);
  endLog.clear();
  AtProcessEnd(FirstRoutine);
  AtProcessEnd(SecondRoutine);
  try {
    EndProcess(7);
    FAIL() << "EndProcess returned";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.code, 7);
  }
  EXPECT_EQ(endLog, "second;first;");
  EXPECT_THROW(EndProcess(0), ProcessEnded);
  EXPECT_EQ(endLog, "second;first;");
  ThrowOnProcessEnd(false);
}

TEST(ProcessTest, RuntimeErrorThrowsItsCodeInTests) {
  ThrowOnProcessEnd(true);
  try {
    RuntimeError(103, "TextClose");
    FAIL() << "RuntimeError returned";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.code, 103);
  }
  ThrowOnProcessEnd(false);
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
