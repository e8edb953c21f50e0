// The devices NUL and CON as text files.
#include "platform/devices.h"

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

// Each spelling is written and then read back, so the empty read shows that the text was dropped,
// not stored.
TEST_F(TextFileTest, NullDeviceSwallowsAndIsEmpty) {
  for (const char* name : {"NUL", "nul", "Nul:", "NUL:"}) {
    TextFile out;
    ASSERT_EQ(TextRewrite(out, name), 0) << name;
    TextWriteLine(out, std::string(100000, 'n'));
    TextClose(out);
    TextFile in;
    ASSERT_EQ(TextReset(in, name), 0) << name;
    EXPECT_TRUE(TextEof(in));
    EXPECT_TRUE(TextEoln(in));
    EXPECT_EQ(TextReadPiece(in), "");
    TextClose(in);
  }
  // A spelling taken for a file name would have left a file here.
  EXPECT_TRUE(fs::is_empty(tree_.root()));
}

// Only TextWriteLine adds CR LF, so the second text ends bare. The capture is read after
// TextClose, which works because closing the device leaves standard output open.
TEST_F(TextFileTest, ConsoleIsStandardOutput) {
  testing::internal::CaptureStdout();
  TextFile out;
  ASSERT_EQ(TextRewrite(out, "con:"), 0);
  TextWriteLine(out, "to the console");
  TextWrite(out, "no line end");
  TextClose(out);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\r\nno line end");
}

}  // namespace
