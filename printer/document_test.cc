/*
 * Runs the printer end to end: a word list becomes the command line, the settings are parsed from
 * it, and PrintAllFiles writes a document into a temporary tree. One test reads that document back
 * line by line, the other checks the exit code and the text shown when the output cannot be
 * created.
 */
#include "printer/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/args.h"
#include "platform/drives.h"
#include "platform/test_fixture.h"
#include "platform/test_hooks.h"
#include "platform/test_temp_tree.h"
#include "printer/header_cache.h"
#include "printer/printer_settings.h"
#include "printer/printer_test_support.h"

namespace {

// The pointers in argv point into words, which lives until the call returns. The header cache goes
// by file name, so it is emptied in case an earlier run used the same path.
void RunWithArguments(std::vector<std::string> words) {
  std::vector<const char*> argv = {"pscribe"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  SetCommandLine(static_cast<int>(argv.size()), argv.data());
  ResetHeaderCache();
  ParsePrinterCommandLine();
  PrintAllFiles();
}

std::string WithBackslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Host paths name files on drive C:, the host's root.
class PrintAllFilesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    MapDrive('C', "/");
  }
};

TEST_F(PrintAllFilesTest, PrologueMessagesInOrderAndTrailer) {
  TempTree tree;
  tree.File("one", "From: first\n\nbody\n");
  tree.File("two", "");
  // The old output is far longer than the new document, so bytes left over from it would show in
  // the last lines checked below.
  tree.File("out.ps", std::string(100000, 'o'));
  RunWithArguments({"-o", tree.At("out.ps"), tree.At("one"), tree.At("two")});

  const std::vector<std::string> lines = CrLfLines(tree.Bytes("out.ps"));
  ASSERT_GT(lines.size(), 63u);
  EXPECT_EQ(lines[0], "%! PS");
  EXPECT_EQ(lines[62], "");
  // Names reach the document with backslashes.
  const std::string one = WithBackslashes(tree.At("one"));
  const std::string two = WithBackslashes(tree.At("two"));
  std::vector<std::string> comments;
  // The blank in the prefix keeps out the first line, "%! PS".
  for (const std::string& line : lines) {
    if (line.starts_with("% ")) comments.push_back(line);
  }
  EXPECT_EQ(comments,
            (std::vector<std::string>{"% check here if vert is <100, and if so start a new page",
                                      "% begin " + one, "% end " + one, "% begin " + two,
                                      "% end " + two, "% done"}));
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), "% done");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "/headerfrom (first) def"), lines.end());
}

TEST_F(PrintAllFilesTest, OutputThatCannotBeCreatedIsAUsageError) {
  TempTree tree;
  tree.File("one", "");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExitCodeOf([&] {
              // The tree has no folder "none". The message shows the name with the slashes it was
              // given.
              RunWithArguments({"-o", tree.At("none/out.ps"), tree.At("one")});
            }),
            1);
  const std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(shown.starts_with("could not write to " + tree.At("none/out.ps") +
                                "\r\npscribe -- print message"))
      << shown;
}

}  // namespace
