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

// Tests here put a script named lp where the device's search of PATH finds it. The script leaves
// what it was given in files under the test directory, and the test reads those files once the
// close has waited for the script.
class SpoolerTest : public TextFileTest {
 protected:
  void SetUp() override {
    TextFileTest::SetUp();
    // Copied into a string, because a later setenv may overwrite what getenv returned. PATH has to
    // be set when the tests run: a string cannot be assigned a null pointer.
    oldPath_ = getenv("PATH");
    tree_.Dir("bin");
  }
  void TearDown() override {
    // The environment belongs to the whole test process, so a changed PATH would reach the tests
    // that run after this one.
    setenv("PATH", oldPath_.c_str(), 1);
    TextFileTest::TearDown();
  }

  // Installs `lp` running script, with $OUT the test directory.
  void FakeSpooler(const std::string& script) {
    std::string lp =
        tree_.File("bin/lp", "#!/bin/sh\nOUT='" + tree_.root() + "'\n" + script + "\n");
    chmod(lp.c_str(), 0755);
    // The old directories stay behind bin, as the scripts find cat through them.
    setenv("PATH", (tree_.At("bin") + ":" + oldPath_).c_str(), 1);
  }

  std::string oldPath_;
};

TEST_F(SpoolerTest, PrinterDevicesPipeToLp) {
  // Both files are appended to, so the five jobs below add up in them, one line of arguments for
  // each start of lp.
  FakeSpooler("echo \"$@\" >> \"$OUT/args\"; cat >> \"$OUT/printed\"");
  for (const char* name : {"lpt1", "LPT2:", "Lpt3", "prn", "PRN:"}) {
    TextFile file;
    ASSERT_EQ(TextRewrite(file, name), 0) << name;
    TextWriteLine(file, name);
    // Closing waits for lp to exit, so a job's output is complete before the next job starts and
    // the order of the lines is fixed.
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
  // Lines of 73 to 76 bytes with their ends, about 379 KB in all: far more than the 64 KiB a Linux
  // pipe holds by default, so the writes must wait for the reader. The leading number makes a lost
  // or repeated line show.
  for (int i = 0; i < 5000; ++i) {
    std::string line = std::to_string(i) + std::string(70, 'p');
    TextWriteLine(file, line);
    expected += line + "\r\n";
  }
  TextClose(file);
  // Compared inside EXPECT_TRUE, so that a failure does not print both documents.
  EXPECT_TRUE(tree_.Bytes("printed") == expected);
}

TEST_F(SpoolerTest, SpoolerFailingIsRuntimeError101AtClose) {
  // The script reads all its input before it fails, so the write succeeds and only the exit
  // status, collected at the close, tells of the failure.
  FakeSpooler("cat > /dev/null; exit 1");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
  TextWriteLine(file, "lost");
  EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kWriteFault);
}

TEST_F(SpoolerTest, ASpoolerIsNotStartedForNothing) {
  // As lp does, the job is queued as soon as the spooler starts; one killed
  // before it has read anything would leave that job waiting. An empty
  // input is refused with a complaint and a failure.
  FakeSpooler(
      ": > \"$OUT/queued\"; cat > \"$OUT/input\"\n"
      "[ -s \"$OUT/input\" ] || { echo 'No file in print request.' >&2; exit 1; }");
  struct Case {
    const char* Name;
    std::function<void(TextFile&)> Close;
    // -1 is what ExitCodeOf gives when the call returns without ending the process.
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
    // Time for a spooler started by the open to queue its job.
    for (int waited = 0; waited < 300 && !fs::exists(tree_.At("queued")); waited += 10) {
      // At most 30 sleeps of 10 ms. When the test passes, the file never appears and each case
      // waits the full 300 ms.
      usleep(10 * 1000);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExitCodeOf([&] { c.Close(file); }), c.ExitCode);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(fs::exists(tree_.At("queued")));
  }
}

TEST_F(SpoolerTest, SpoolerGoneIsRuntimeError101OnWrite) {
  FakeSpooler("exit 0");
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "lpt1"), 0);
  EXPECT_EQ(ExitCodeOf([&] {
              // About 8.2 MB, more than the pipe can take in, so a write meets the closed pipe
              // however late the script exits. SIGPIPE must not have its default action here, or
              // it would end the test process before the write could return an error.
              for (int i = 0; i < 100000; ++i) TextWriteLine(file, std::string(80, 'x'));
              TextClose(file);
            }),
            kWriteFault);
}

TEST_F(SpoolerTest, TheOpenFailsWhereLpCannotBeStarted) {
  // PATH as its directories under the test directory, each holding lp as
  // the case makes it: "exec" an executable script, "plain" a file without
  // the right to run it, "dir" a directory.
  struct Case {
    std::vector<std::pair<std::string, std::string>> Path;
    DosError Expected;
    std::string Why;
  } cases[] = {
      {{{"bin", ""}}, kFileNotFound, "No such file or directory"},
      {{{"a", "plain"}}, kAccessDenied, "Permission denied"},
      {{{"a", "dir"}}, kAccessDenied, "Permission denied"},
      {{{"a", "plain"}, {"b", "exec"}}, kNoError, ""},
      {{{"a", "dir"}, {"b", "exec"}}, kNoError, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    for (const auto& [dir, lp] : c.Path) {
      // The cases reuse the names a and b, so an lp left by the case before has to go first.
      fs::remove_all(tree_.At(dir));
      tree_.Dir(dir);
      if (lp == "dir") tree_.Dir(dir + "/lp");
      if (lp == "plain" || lp == "exec") {
        // cat is named by its full path because PATH holds nothing but the case's own directories.
        tree_.File(dir + "/lp", "#!/bin/sh\n/bin/cat > '" + tree_.At(dir) + "/printed'\n");
      }
      if (lp == "exec") chmod(tree_.At(dir + "/lp").c_str(), 0755);
      path += (path.empty() ? "" : ":") + tree_.At(dir);
    }
    SCOPED_TRACE(path);
    setenv("PATH", path.c_str(), 1);
    TextFile file;
    testing::internal::CaptureStderr();
    EXPECT_EQ(TextRewrite(file, "lpt1"), c.Expected);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    if (c.Expected == kNoError) {
      EXPECT_EQ(stderrText, "");
      TextWriteLine(file, "printed");
      TextClose(file);
      // In the cases that succeed the runnable lp is in b, behind an unusable one in a: the search
      // must go on past an entry it may not run.
      EXPECT_EQ(tree_.Bytes("b/printed"), "printed\r\n");
    } else {
      EXPECT_NE(stderrText.find("cannot start the print spooler lp: " + c.Why), std::string::npos)
          << stderrText;
      EXPECT_FALSE(file.IsOpen());
    }
  }
}

TEST_F(SpoolerTest, PrinterCannotBeRead) {
  FakeSpooler("exit 0");
  TextFile file;
  // An lp that can be started is in place, so the refusal comes from the device and not from a
  // missing spooler.
  EXPECT_EQ(TextReset(file, "lpt1"), kAccessDenied);
  EXPECT_FALSE(fs::exists(tree_.At("printed")));
}

}  // namespace
