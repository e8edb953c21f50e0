// The printer devices: text files piped to the spooler lp.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/process.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/text_file.h"
#include "platform/text_file_test_support.h"

namespace {

namespace fs = std::filesystem;

class SpoolerTest : public TextFileTest {
 protected:
  void SetUp() override {
    TextFileTest::SetUp();
    oldPath_ = getenv("PATH");
    tree_.Dir("bin");
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    TextFileTest::TearDown();
  }

  // Installs `lp` running script, with $OUT the test directory.
  void FakeSpooler(const std::string& script) {
    std::string lp =
        tree_.File("bin/lp", "#!/bin/sh\nOUT='" + tree_.root() + "'\n" + script + "\n");
    chmod(lp.c_str(), 0755);
    setenv("PATH", (tree_.At("bin") + ":" + oldPath_).c_str(), 1);
  }

  std::string oldPath_;
};

TEST_F(SpoolerTest, PrinterDevicesPipeToLp) {
  FakeSpooler("echo \"$@\" >> \"$OUT/args\"; cat >> \"$OUT/printed\"");
  for (const char* name : {"lpt1", "LPT2:", "Lpt3", "prn", "PRN:"}) {
    TextFile file;
    ASSERT_EQ(TextRewrite(file, name), 0) << name;
    TextWriteLine(file, name);
    TextClose(file);
  }
  EXPECT_EQ(tree_.Bytes("printed"), "lpt1\r\nLPT2:\r\nLpt3\r\nprn\r\nPRN:\r\n");
  EXPECT_EQ(tree_.Bytes("args"), "-s\n-s\n-s\n-s\n-s\n");
}

TEST_F(SpoolerTest, LargeDocumentReachesTheSpoolerWhole) {
  FakeSpooler("cat > \"$OUT/printed\"");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "LPT1"), 0);
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    std::string line = std::to_string(i) + std::string(70, 'p');
    TextWriteLine(file, line);
    expected += line + "\r\n";
  }
  TextClose(file);
  EXPECT_TRUE(tree_.Bytes("printed") == expected);
}

TEST_F(SpoolerTest, SpoolerFailingIsRuntimeError101AtClose) {
  FakeSpooler("cat > /dev/null; exit 1");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
  TextWriteLine(file, "lost");
  EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kWriteFault);
}

TEST_F(SpoolerTest, ASpoolerGivenNothingEndsWithoutAJob) {
  // As lp does, the job is queued at the end of the input, and an empty one
  // is refused with a complaint and a failure.
  FakeSpooler(
      "cat > \"$OUT/input\"; : > \"$OUT/end\"\n"
      "[ -s \"$OUT/input\" ] || { echo 'No file in print request.' >&2; exit 1; }");
  struct Case {
    const char* Name;
    std::function<void(TextFile&)> Close;
    int ExitCode;
  } cases[] = {
      {"closed", [](TextFile& file) { TextClose(file); }, -1},
      {"closed at the end", [](TextFile&) { EndProcess(0); }, 0},
      {"written empty, closed",
       [](TextFile& file) {
         TextWrite(file, "");
         TextClose(file);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExitCodeOf([&] { c.Close(file); }), c.ExitCode);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(fs::exists(tree_.At("end")));
  }
}

TEST_F(SpoolerTest, SpoolerGoneIsRuntimeError101OnWrite) {
  FakeSpooler("exit 0");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
  EXPECT_EQ(ExitCodeOf([&] {
              for (int i = 0; i < 100000; ++i) TextWriteLine(file, std::string(80, 'x'));
              TextClose(file);
            }),
            kWriteFault);
}

TEST_F(SpoolerTest, MissingSpoolerFailsTheOpen) {
  setenv("PATH", tree_.At("bin").c_str(), 1);
  TextFile file;
  EXPECT_EQ(TextRewrite(file, "lpt1"), kFileNotFound);  // no lp on PATH
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(SpoolerTest, PrinterCannotBeRead) {
  FakeSpooler("exit 0");
  TextFile file;
  EXPECT_EQ(TextReset(file, "lpt1"), kAccessDenied);
  EXPECT_FALSE(fs::exists(tree_.At("printed")));
}

}  // namespace
