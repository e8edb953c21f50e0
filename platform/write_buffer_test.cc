// Writing text files: CR LF line ends and write failures.
#include "platform/write_buffer.h"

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

TEST_F(TextFileTest, WrittenLinesEndInCrLf) {
  TextFile file;
  ASSERT_EQ(TextRewrite(file, "D:\\out.txt"), 0);
  TextWrite(file, "one ");
  TextWriteLine(file, "line");
  TextWriteLine(file, "");
  TextWrite(file, "tail");
  TextClose(file);
  EXPECT_EQ(tree_.Bytes("out.txt"), "one line\r\n\r\ntail");
}

TEST_F(TextFileTest, WriteFailureIsRuntimeError101) {
  ASSERT_TRUE(fs::exists("/dev/full"));
  MapDrive('E', "/dev");
  {
    // Detected when the buffer fills.
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "E:\\full"), 0);
    EXPECT_EQ(ExitCodeOf([&] {
                for (int i = 0; i < 10000; ++i) TextWriteLine(file, std::string(80, 'x'));
              }),
              kWriteFault);
  }
  {
    // Detected at the close, when the last of the buffer goes out.
    TextFile file;
    ASSERT_EQ(TextRewrite(file, "E:\\FULL"), 0);
    TextWriteLine(file, "one line");
    EXPECT_EQ(ExitCodeOf([&] { TextClose(file); }), kWriteFault);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST(TextFileDeathTest, WriteFailureExitsWith101) {
  EXPECT_EXIT(
      {
        ClearDriveMap();
        MapDrive('E', "/dev");
        TextFile file;
        if (TextRewrite(file, "E:\\full") == 0) {
          TextWriteLine(file, "x");
          TextClose(file);
        }
        EndProcess(0);
      },
      testing::ExitedWithCode(101), "Runtime error 101 at TextClose E:\\\\full\\.");
}

// The printer devices with a fake spooler first in PATH.

}  // namespace
