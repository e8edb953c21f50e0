/*
 * Checks what the hostpath tool prints and how it exits, by running RunHostpath inside the test
 * process. RunWith builds an argv, captures both output streams and takes the exit code through
 * ExitCodeOf, since RunHostpath ends the process instead of returning. One table compares all
 * three results for each command line; another feeds ShownOnTerminal directly.
 */
#include "platform/hostpath_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_fixture.h"
#include "platform/text_file_test_support.h"

namespace {

TEST(ShownOnTerminalTest, ControlsAndStrayBytesShowAsQuestionMarks) {
  struct Case {
    std::string Text;
    std::string Shown;
  };
  // clang-format off
  const Case cases[] = {
      {"plain name.txt",       "plain name.txt"},
      {"\033[31mred",          "?[31mred"},
      {"tab\there\n",          "tab?here?"},
      {"del\x7f",              "del?"},
      {"caf\xc3\xa9",          "caf\xc3\xa9"},       // é stays
      {"csi\xc2\x9b" "31m",    "csi?31m"},           // C1 control as UTF-8
      {"csi\x9b" "31m",        "csi?31m"},           // C1 control as a byte
      {"cut\xe6\x97",          "cut??"},             // an unfinished character
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // PrintToString escapes control bytes, so that a failing case can be told from the message.
    EXPECT_EQ(ShownOnTerminal(c.Text), c.Shown) << testing::PrintToString(c.Text);
  }
}

// hostpath run in-process over drive D:: its exit code, standard output
// and standard error.
struct Ended {
  int Code;
  std::string Out;
  std::string Err;
};

Ended RunWith(std::vector<std::string> args) {
  args.insert(args.begin(), "hostpath");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change from here on.
  for (std::string& arg : args) argv.push_back(arg.data());
  // Ends argv as main's is ended; the count passed below is that of args and leaves the null out.
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = ExitCodeOf([&] { RunHostpath(int(args.size()), argv.data()); });
  std::string out = testing::internal::GetCapturedStdout();
  return {code, out, testing::internal::GetCapturedStderr()};
}

using HostpathTest = TextFileTest;

TEST_F(HostpathTest, PathsFoundAndNotFound) {
  tree_.File("long file name.txt");
  // 300 characters exceed the 255 a path may have, so the message shows the first 32 and dots.
  const std::string longPath(300, 'a');
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Out;
    std::string Err;
  };
  // In the second case the empty argument prints only a line end and counts as found, hence the
  // two line ends. In the third the missing file sets code 1, yet the path after it is still
  // printed.
  const Case cases[] = {
      {{"D:\\LONGFI~1.TXT"}, 0, tree_.At("long file name.txt") + "\n", ""},
      {{"d:/long file name.txt", ""}, 0, tree_.At("long file name.txt") + "\n\n", ""},
      {{"D:\\nope.txt", "D:\\LONGFI~1.TXT"},
       1,
       tree_.At("long file name.txt") + "\n",
       "hostpath: D:\\nope.txt: file not found\n"},
      {{"lpt1:"}, 1, "", "hostpath: lpt1:: a DOS device, not a file\n"},
      {{"q:x"}, 1, "", "hostpath: q:x: drive Q: is not mapped\n"},
      {{longPath},
       1,
       "",
       "hostpath: " + longPath.substr(0, 32) + "...: longer than 255 characters\n"},
      {{"--", "-x"}, 1, "", "hostpath: -x: file not found\n"},
      {{"-x", "D:\\LONGFI~1.TXT"},
       2,
       "",
       "hostpath: unknown option: -x\nusage: hostpath [--help] [--version] [--] [dos-path ...]\n"},
  };
  for (const Case& c : cases) {
    const Ended run = RunWith(c.Args);
    const std::string what = testing::PrintToString(c.Args);
    EXPECT_EQ(run.Code, c.Code) << what;
    EXPECT_EQ(run.Out, c.Out) << what;
    EXPECT_EQ(run.Err, c.Err) << what;
  }
}

}  // namespace
