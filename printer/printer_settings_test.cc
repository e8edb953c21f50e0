/*
 * Runs the option loop on made-up command lines and compares what it leaves in the global
 * PrinterSettings or, for bad usage, the exit code and the text on standard output. The good cases
 * share one record in one test, so a default expected after a case that changed it also shows that
 * each call starts from the defaults.
 */
#include "printer/printer_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/args.h"
#include "platform/test_fixture.h"

namespace {

using ParsePrinterCommandLineTest = PlatformTest;

// The program name goes in as argument 0, so the first of words is argument 1: with "-o", "out.ps"
// in front, the first file is 3.
void UseArguments(std::vector<const char*> words) {
  words.insert(words.begin(), "pscribe");
  SetCommandLine(static_cast<int>(words.size()), words.data());
}

TEST_F(ParsePrinterCommandLineTest, FillsTheSettings) {
  struct Case {
    std::vector<const char*> Words;
    int16_t FirstFile;
    const char* OutputName;
    // "$10" is hexadecimal, hence 16; "12x" is no whole number and gives 0, no limit.
    int32_t MaxLines;
  } cases[] = {
      {{"a.msg"}, 1, "lpt1", 0},
      {{"-o", "out.ps", "a.msg", "b.msg"}, 3, "out.ps", 0},
      {{"-o", "one", "-o", "two", "a"}, 5, "two", 0},
      {{"-o", "-?", "a"}, 3, "-?", 0},
      {{"-m", "12", "a"}, 3, "lpt1", 12},
      {{"-m", "-3", "a"}, 3, "lpt1", -3},
      {{"-m", "$10", "a"}, 3, "lpt1", 16},
      {{"-m", "abc", "a"}, 3, "lpt1", 0},
      {{"-m", "12x", "a"}, 3, "lpt1", 0},
      {{"-l", "ps", "a"}, 3, "lpt1", 0},
      {{"--", "-o"}, 2, "lpt1", 0},
      // After the first file every word is a file, options included.
      {{"a.msg", "-o", "out.ps"}, 1, "lpt1", 0},
      {{"a", "-?"}, 1, "lpt1", 0},
      // The platform splits words at blanks.
      {{"-o out.ps", "a"}, 3, "out.ps", 0},
  };
  for (const Case& c : cases) {
    UseArguments(c.Words);
    ParsePrinterCommandLine();
    EXPECT_EQ(PrinterSettings.FirstFile, c.FirstFile) << c.Words[0];
    EXPECT_EQ(PrinterSettings.OutputName, c.OutputName) << c.Words[0];
    EXPECT_EQ(PrinterSettings.Language, "ps") << c.Words[0];
    EXPECT_EQ(PrinterSettings.MaxLines, c.MaxLines) << c.Words[0];
  }
}

TEST_F(ParsePrinterCommandLineTest, UsageErrorsEndWithExitCodeOne) {
  // Options without a file are an error too, and "PS" fails because language names are
  // case-sensitive.
  const std::vector<std::vector<const char*>> errors = {
      {}, {"-?"}, {"-o"}, {"-l", "PS", "a"}, {"-m"}, {"-x", "a"}, {"--"}, {"-o", "out.ps"},
  };
  for (const auto& words : errors) {
    UseArguments(words);
    // Captured anew for each case, so that an earlier usage text cannot satisfy the search below.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExitCodeOf(ParsePrinterCommandLine), 1) << words.size() << " words";
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("pscribe@users.noreply.invalid (960202)"), std::string::npos) << shown;
  }
}

}  // namespace
